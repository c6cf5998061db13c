// One getVd_Filial call as the screen makes it (call, reply check, dataset load), against a
// raw loopback request/reply of the same byte sizes with a tiny echo server of our own.
// Shared by both sides: the request's and the reply's sizes (asked of the real server), a
// connection opened before timing, TCP_NODELAY at both ends (as client and server set it), a
// peer in another process. The echo asks of the kernel only what any reply needs: it blocks in
// one read and writes at once, with nothing to decode and no other connection to wait on.
#include "ClientQuery.h"
#include "Datasets.h"
#include "Measure.h"
#include "RawSocket.h"
#include "ServerSqlite.h"

#include "core/FreedMemory.h"
#include "database/SqliteSharedRead.h"
#include "module/RdmDevolucao.h"
#include "midtier/TSocketConnection.h"
#include "core/Wire.h"
#include "utils/ServerReply.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The lookup as our server makes it, for the floor: what the echo costs once the database's
// part is added to it. Shared with the server: its connection's settings (ServerSqlite), its
// statement, prepared once, and its read transaction, kept while nothing has been committed
// (SqliteSharedRead, the server's own code) and ended at the same age as a worker ends it.
std::function<void()> sqliteLookup(const std::string& path)
{
    struct Lookup {
        explicit Lookup(const std::string& path) : db(path), stmt(db.Prepare(bench::kBranchSql)), read(db.Handle()) {}
        bench::ServerSqlite db;
        sqlite3_stmt* stmt;
        appserver::SqliteSharedRead read;
        std::chrono::steady_clock::time_point since;
    };
    return [path, lookup = std::shared_ptr<Lookup>()]() mutable {
        if (!lookup) lookup = std::make_shared<Lookup>(path);
        const auto now = std::chrono::steady_clock::now();
        if (now - lookup->since > appserver::RdmDevolucao::kSharedReadAge) {
            lookup->read.End();
            lookup->since = now;
        }
        lookup->read.Begin();
        sqlite3_stmt* stmt = lookup->stmt;
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, "0001", 4, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            (void)sqlite3_column_text(stmt, 0);
            (void)sqlite3_column_text(stmt, 1);
        }
        sqlite3_reset(stmt);
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_call --host H --port P --sqlite-path FILE [--calls N]\n"
                  "Median time of one getVd_Filial call on the client side (call, reply check and dataset\n"
                  "load) against a raw loopback request/reply of the same sizes between two processes; and,\n"
                  "as the floor of what the machine allows, the same raw exchange with the server's SQLite\n"
                  "lookup (FILE, the database the server reads) made before each reply.");
        return 0;
    }
    const std::string host = bench::Option(argc, argv, "--host", "127.0.0.1");
    const int port = std::stoi(bench::Option(argc, argv, "--port", "47512"));
    const int calls = std::stoi(bench::Option(argc, argv, "--calls", "4000"));
    const std::string sqlitePath = bench::Option(argc, argv, "--sqlite-path");
    try {
        // The real sizes, asked of the real server with a raw socket; the echo server forks
        // before Qt starts any thread.
        const int probe = bench::RawConnect(host, port);
        bench::RawExchange(probe, bench::OpenFrame());
        const std::string request = bench::BranchLookupFrame();
        const std::string reply = bench::RawExchange(probe, request);
        bench::RawClose(probe);
        bench::EchoServer echo(request.size(), reply.size());
        std::optional<bench::EchoServer> withLookup;
        if (!sqlitePath.empty()) withLookup.emplace(request.size(), reply.size(), sqliteLookup(sqlitePath));

        pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
        QCoreApplication app(argc, argv);
        pf::TSocketConnection connection;
        connection.SetServerName(bench::kServerName);
        connection.SetHost(host);
        connection.SetPort(port);
        connection.Open();
        bench::ScreenDatasets datasets;
        const auto ours = [&] {
            const auto start = bench::Clock::now();
            datasets.branch->SetData(
                pf::CheckResultServ(connection.AppServer().Call("getVd_Filial", {pf::Variant(std::string("0001"))}), true, 0));
            return bench::MsSince(start) * 1000;
        };
        std::string answer(reply.size(), '\0');
        // One raw request/reply on a connected socket, in microseconds.
        const auto rawExchangeOn = [&](int fd) {
            return [&, fd] {
                const auto start = bench::Clock::now();
                bench::SendAll(fd, request.data(), request.size());
                bench::ReceiveExact(fd, answer.data(), answer.size());
                return bench::MsSince(start) * 1000;
            };
        };
        const int raw = bench::RawConnect("127.0.0.1", echo.Port());
        const auto baseline = rawExchangeOn(raw);
        // Where the time goes: the same call from a raw socket, so that only the server is ours;
        // and the floor. All four take turns, so that each sees the same state of the machine.
        const int direct = bench::RawConnect(host, port);
        bench::RawExchange(direct, bench::OpenFrame());
        const int lookup = withLookup ? bench::RawConnect("127.0.0.1", withLookup->Port()) : -1;
        std::vector<std::function<double()>> turns{ours, baseline, rawExchangeOn(direct)};
        if (lookup >= 0) turns.push_back(rawExchangeOn(lookup));
        bench::TakeTurns(calls / 10, turns);  // warm-up
        const std::vector<double> medians = bench::TakeTurns(calls, turns);
        const double o = medians[0], b = medians[1];
        std::printf("  breakdown: raw client to our server %.1f us, raw echo %.1f us\n", medians[2], b);
        if (datasets.branch->FieldByName("CDFILIAL").AsString() != "0001") throw std::runtime_error("wrong branch read");
        bench::RawClose(direct);
        bench::RawClose(raw);
        if (lookup >= 0) {
            bench::RawClose(lookup);
            // Judged against the floor: what is left is our protocol, both event loops and the
            // dataset, the database's part being the same on both sides.
            bench::Report({"getVd_Filial call vs floor (echo plus the SQLite lookup)", 0, o, medians[3], "us",
                           bench::Goal::AtMost, 1.15});
            bench::Figure vsEcho{"getVd_Filial call, client side (median)", 0, o, b, "us"};
            vsEcho.shown = true;
            bench::Report(vsEcho);
            bench::Figure floor{"floor: raw exchange plus the SQLite lookup alone", 0, medians[3], b, "us"};
            floor.floor = true;
            bench::Report(floor);
        } else {
            bench::Report({"getVd_Filial call, client side (median)", 0, o, b, "us", bench::Goal::AtMost, 1.5});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_call: %s\n", e.what());
        return 1;
    }
    return 0;
}

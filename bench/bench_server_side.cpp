// The server's part of GetCliePesq alone (read, encode into the reply's frames) against the
// server reading the same rows from SQLite without encoding them. Shared by both sides: the
// file, the connection's settings (ServerSqlite copies them from the server's own connection),
// the statement's text, prepared once, and every text of every row read.
#include "ClientQuery.h"
#include "Measure.h"
#include "ServerSqlite.h"

#include "module/RdmDevolucao.h"
#include "database/SqliteDatabase.h"
#include "network/WorkerPool.h"
#include "core/Wire.h"

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_server_side --sqlite-path FILE --rows N [--runs R]\n"
                  "The server's work for GetCliePesq (query, packet, reply frames) against stepping the\n"
                  "same query and reading every text with the server's SQLite settings, on an SQLite\n"
                  "database seeded with N clients.");
        return 0;
    }
    const std::string path = bench::Option(argc, argv, "--sqlite-path");
    const long rows = std::stol(bench::Option(argc, argv, "--rows", "0"));
    const int runs = std::stoi(bench::Option(argc, argv, "--runs", rows >= 100000 ? "9" : rows >= 10000 ? "21" : "61"));
    try {
        // As the server does before its workers start, with its default budget, for one worker.
        appserver::KeepReplyMemory(appserver::MemoryBudget(std::size_t(appserver::Settings{}.memoryBudgetMib) << 20), 1);
        const auto open = [&] { return appserver::OpenSqlite({path, false, true}); };
        appserver::RdmDevolucao module(open);
        module.Connect();
        // The floor: SQLite's own interface, read the way the server's statements read it.
        bench::ServerSqlite db(path);
        sqlite3_stmt* query = db.Prepare(bench::kClientListSql);
        std::printf("  SQLite as the server reads it: %s\n", db.Settings().c_str());

        // What the server makes for a client of today's protocol: a long list in pieces, each
        // frame handed over as a connection would take it, then the end (or the whole reply).
        std::size_t frameBytes = 0;
        std::size_t frames = 0;
        appserver::PieceSender pieces;
        pieces.maxBytes = pf::wire::kDefaultMaxFrame;
        pieces.send = [&](std::string frame) {
            frameBytes += frame.size();
            ++frames;
        };
        const auto ours = [&] {
            frameBytes = frames = 0;
            const auto start = bench::Clock::now();
            const pf::wire::Response r = module.Call(pf::wire::CallRequest{"GetCliePesq", {}}, &pieces);
            frameBytes += pf::wire::EncodeResponseFrame(r).size();
            ++frames;
            return bench::MsSince(start);
        };
        std::size_t textBytes = 0;
        long seen = 0;
        const auto baseline = [&] {
            const auto start = bench::Clock::now();
            sqlite3_reset(query);
            std::size_t bytes = 0;
            long n = 0;
            while (sqlite3_step(query) == SQLITE_ROW) {
                for (int c = 0; c < 5; ++c)
                    if (sqlite3_column_text(query, c)) bytes += static_cast<std::size_t>(sqlite3_column_bytes(query, c));
                ++n;
            }
            textBytes = bytes;
            seen = n;
            return bench::MsSince(start);
        };
        bench::Alternate(2, ours, baseline);
        const auto [o, b] = bench::Alternate(runs, ours, baseline);
        if (seen != rows) throw std::runtime_error("the database holds " + std::to_string(seen) + " clients, expected " + std::to_string(rows));
        std::printf("  reply %zu bytes in %zu frames for %zu text bytes\n", frameBytes, frames, textBytes);
        sqlite3_finalize(query);
        bench::Report({"GetCliePesq server side vs SQLite read alone", rows, o, b, "ms", bench::Goal::AtMost, 2.0, bench::JudgedAt(rows)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server_side: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Server throughput: 50 concurrent client connections calling getVd_Filial as fast as they can,
// against 50 concurrent libpq connections running the same primary-key lookup, prepared, on a
// local PostgreSQL. Both count the calls answered in the same span of time.
// Shared by both sides: as many client threads in this process, each on a connection of its
// own opened before timing, over loopback TCP; the same branch codes asked in the same turn; a
// statement prepared once per connection, as each worker of our server prepares its own; a
// warm-up of each side before the three rounds, which take turns.
#include "ClientQuery.h"
#include "Measure.h"

#include "midtier/TSocketConnection.h"

#include <QCoreApplication>

#include <libpq-fe.h>

#include <sys/resource.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

const char* const kBranches[] = {"0001", "0002", "0003", "0004", "0005", "0006",
                                 "0007", "0008", "0009", "0010", "0011", "0012"};

// Processor seconds this process has used so far.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double clientCpuPerCall = 0;  // microseconds of the last measurement, for the breakdown

// Runs work on each of n threads for the same span once all are ready; calls per second.
template <class Work>
double callsPerSecond(int threads, double seconds, Work work)
{
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::barrier ready(threads + 1);
    std::vector<std::string> failures(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            try {
                work(t, ready, stop, calls);
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(t)] = e.what();
                ready.arrive_and_drop();
            }
        });
    ready.arrive_and_wait();
    const auto start = bench::Clock::now();
    const long before = calls.load();
    const double cpuBefore = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long counted = calls.load() - before;
    const double elapsed = bench::MsSince(start) / 1000;
    clientCpuPerCall = counted > 0 ? (cpuSeconds() - cpuBefore) * 1e6 / counted : 0;
    stop = true;
    for (auto& th : pool) th.join();
    for (const auto& f : failures)
        if (!f.empty()) throw std::runtime_error(f);
    return counted / elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_throughput --host H --port P --pg CONNINFO [--clients 50] [--seconds 2]\n"
                  "Calls per second of getVd_Filial over concurrent connections to our server against\n"
                  "the same lookup, prepared, over as many libpq connections (password from PGPASSWORD).");
        return 0;
    }
    const std::string host = bench::Option(argc, argv, "--host", "127.0.0.1");
    const int port = std::stoi(bench::Option(argc, argv, "--port", "47512"));
    const std::string conninfo = bench::Option(argc, argv, "--pg");
    const int clients = std::stoi(bench::Option(argc, argv, "--clients", "50"));
    const double seconds = std::stod(bench::Option(argc, argv, "--seconds", "2"));
    try {
        QCoreApplication app(argc, argv);
        const auto ours = [&](int t, std::barrier<>& ready, std::atomic<bool>& stop, std::atomic<long>& calls) {
            pf::TSocketConnection connection;
            connection.SetServerName(bench::kServerName);
            connection.SetHost(host);
            connection.SetPort(port);
            connection.Open();
            ready.arrive_and_wait();
            for (long i = t; !stop; ++i) {
                const pf::Variant reply = connection.AppServer().Call("getVd_Filial", {pf::Variant(std::string(kBranches[i % 12]))});
                if (reply.kind() != pf::Variant::Kind::Array) throw std::runtime_error("unexpected reply");
                ++calls;
            }
        };
        // PostgreSQL serves each connection from a process of its own: kept from round to round,
        // so that each round meets backends as warm as our server's workers.
        std::vector<std::unique_ptr<PGconn, decltype(&PQfinish)>> pgConnections;
        for (int t = 0; t < clients; ++t) pgConnections.emplace_back(nullptr, &PQfinish);
        const auto baseline = [&](int t, std::barrier<>& ready, std::atomic<bool>& stop, std::atomic<long>& calls) {
            auto& connection = pgConnections[static_cast<std::size_t>(t)];
            if (!connection) {
                connection.reset(PQconnectdb(conninfo.c_str()));
                if (PQstatus(connection.get()) != CONNECTION_OK)
                    throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(connection.get()));
                PGresult* prepared = PQprepare(connection.get(), "branch", bench::kBranchSql, 1, nullptr);
                const bool preparedOk = PQresultStatus(prepared) == PGRES_COMMAND_OK;
                PQclear(prepared);
                if (!preparedOk)
                    throw std::runtime_error(std::string("PostgreSQL cannot prepare the lookup: ") +
                                             PQerrorMessage(connection.get()));
            }
            PGconn* pg = connection.get();
            ready.arrive_and_wait();
            for (long i = t; !stop; ++i) {
                const char* values[] = {kBranches[i % 12]};
                PGresult* r = PQexecPrepared(pg, "branch", 1, values, nullptr, nullptr, 0);
                const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
                PQclear(r);
                if (!ok) throw std::runtime_error(std::string("PostgreSQL lookup: ") + PQerrorMessage(pg));
                ++calls;
            }
        };
        // Warm-up: threads, connections, caches (PostgreSQL's backends' too).
        callsPerSecond(clients, seconds / 4, ours);
        callsPerSecond(clients, seconds / 4, baseline);
        std::vector<double> o, b, oCpu, bCpu;
        for (int round = 0; round < 3; ++round) {
            o.push_back(callsPerSecond(clients, seconds, ours));
            oCpu.push_back(clientCpuPerCall);
            b.push_back(callsPerSecond(clients, seconds, baseline));
            bCpu.push_back(clientCpuPerCall);
        }
        std::printf("  client processor time per call: ours %.1f us, libpq %.1f us\n", bench::Median(oCpu), bench::Median(bCpu));
        bench::Report({"throughput, " + std::to_string(clients) + " connections calling getVd_Filial", 0, bench::Median(o),
                       bench::Median(b), "calls/s", bench::Goal::AtLeast, 1.0});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_throughput: %s\n", e.what());
        return 1;
    }
    return 0;
}

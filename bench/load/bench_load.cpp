// The load test: N clients, each on its own thread and connection, call the four list methods
// in turn for a bounded time. Prints calls per second, the median and 99th percentile of the
// call time, the errors and the server's peak memory.
#include "ClientQuery.h"
#include "LoadStats.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "midtier/TSocketConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Parse overwrites every field from its own option defaults, so a default changed here has to be
// changed there too.
struct Options {
    std::string host = "127.0.0.1";
    int port = 47512;
    int clients = 200;
    double seconds = 10;
    long serverPid = 0;
    std::string label = "server";
};

// One client's tally. Its thread alone writes it and main reads it only after the join, so it
// needs no lock.
struct ClientResult {
    // Holds successful calls only; a failed call adds to errors and leaves no time here.
    std::vector<double> callMs;
    long errors = 0;
    std::string firstError;
};

void RunClient(const Options& options, std::barrier<>& start, const std::atomic<bool>& stop, ClientResult& result)
{
    pf::TSocketConnection connection;
    connection.SetServerName(bench::kServerName);
    connection.SetHost(options.host);
    connection.SetPort(options.port);
    connection.SetCallTimeoutMs(30000);
    // Waits until every client and main have arrived, so no client starts calling while others are
    // still being created.
    start.arrive_and_wait();
    result.callMs.reserve(4096);
    // The flag is read only between calls, so a call under way is finished first. Relaxed order is
    // enough because the flag guards no data; the join makes the results visible to main.
    for (unsigned turn = 0; !stop.load(std::memory_order_relaxed); ++turn) {
        const auto began = Clock::now();
        try {
            switch (turn % 4) {
            case 0: connection.AppServer().Call("getVd_Filial", {pf::Variant("0001")}); break;
            case 1: connection.AppServer().Call("getFiliPesq", {}); break;
            case 2: connection.AppServer().Call("GetCliePesq", {}); break;
            default: {
                pf::Variant branch("0002");
                connection.AppServer().Call("GetDepPesq", {pf::ByRef(branch)});
            }
            }
            result.callMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        } catch (const pf::Exception& e) {
            // Only the first failure's text is kept. The loop then goes straight on to the next
            // method, so one failed call does not end the client.
            if (result.errors++ == 0) result.firstError = pf::toUtf8(e.message());
        }
    }
}

Options Parse(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Load test: concurrent clients calling the four list methods of the server.");
    parser.addHelpOption();
    const QCommandLineOption host("host", "Server address (default 127.0.0.1).", "ADDRESS", "127.0.0.1");
    const QCommandLineOption port("port", "Server port (default 47512).", "N", "47512");
    const QCommandLineOption clients("clients", "Concurrent clients (default 200).", "N", "200");
    const QCommandLineOption seconds("seconds", "How long they call (default 10).", "S", "10");
    const QCommandLineOption pid("server-pid", "Process id of the server, for its peak memory.", "PID", "0");
    const QCommandLineOption label("label", "Name of the run in the output line.", "TEXT", "server");
    parser.addOptions({host, port, clients, seconds, pid, label});
    parser.process(app);
    Options o;
    o.host = parser.value(host).toStdString();
    o.port = parser.value(port).toInt();
    o.clients = parser.value(clients).toInt();
    o.seconds = parser.value(seconds).toDouble();
    o.serverPid = parser.value(pid).toLong();
    o.label = parser.value(label).toStdString();
    // Text that is not a number converts to 0, so "--clients abc" is refused here as well. The
    // server pid is not checked: 0 simply means that no peak is read.
    if (o.port < 1 || o.port > 65535 || o.clients < 1 || o.seconds <= 0) {
        std::fprintf(stderr, "bench_load: --port, --clients and --seconds must be positive (see --help)\n");
        std::exit(2);
    }
    return o;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = Parse(app);
    // Sized once and never grown, because the threads hold pointers to its elements.
    std::vector<ClientResult> results(static_cast<std::size_t>(options.clients));
    // One place more than there are clients, for main: 200 clients make a barrier of 201.
    std::barrier<> start(options.clients + 1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&, r = &result] { RunClient(options, start, stop, *r); });
    // Main arrives as well, so the clock starts when the clients are released and thread creation
    // is not measured.
    start.arrive_and_wait();
    const auto began = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    stop = true;
    for (auto& t : threads) t.join();
    // Taken after the joins, because calls that end after the stop are counted too. If the last
    // one ends 0.2 s after a 10 s run, the rate is divided by 10.2.
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();

    std::vector<double> all;
    long errors = 0;
    std::string firstError;
    for (const auto& r : results) {
        all.insert(all.end(), r.callMs.begin(), r.callMs.end());
        errors += r.errors;
        // The text comes from the first client in list order that failed, which need not be the
        // earliest failure in time.
        if (firstError.empty()) firstError = r.firstError;
    }
    // Read while the server still runs, since its /proc entry goes when the process does. Without
    // a pid the output shows -1.
    const double peak = options.serverPid > 0 ? load::PeakMemoryMiB(options.serverPid) : -1;
    std::printf("%s: %d clients, %.1f s: %.0f calls/s, median %.2f ms, p99 %.2f ms, errors %ld, server peak %.0f MiB\n",
                options.label.c_str(), options.clients, elapsed, static_cast<double>(all.size()) / elapsed,
                load::Percentile(all, 0.5), load::Percentile(all, 0.99), errors, peak);
    // One tab-separated line for bench/load/run's table.
    std::printf("@load\t%s\t%d\t%.0f\t%.2f\t%.2f\t%ld\t%.0f\n", options.label.c_str(), options.clients,
                static_cast<double>(all.size()) / elapsed, load::Percentile(all, 0.5), load::Percentile(all, 0.99),
                errors, peak);
    if (errors > 0) std::fprintf(stderr, "bench_load: first error: %s\n", firstError.c_str());
    // Exit code 1 means that at least one call failed; 2 is kept for wrong options, in Parse.
    return errors == 0 ? 0 : 1;
}

// GetCliePesq end to end (the server reads, encodes and sends; the client receives, decodes and
// loads the dataset) against a libpq program fetching the same five columns of the same rows
// from a local PostgreSQL; and the memory the loaded dataset holds against the rows' text bytes.
// Shared by both sides: the rows (seeded alike; PostgreSQL's statistics made, so that it reads
// its covering index), the statement's text, prepared once on a connection opened before timing
// (as each worker of our server prepares its own), loopback TCP, and every text of every row
// received by the client.
#include "ClientQuery.h"
#include "Datasets.h"
#include "Measure.h"

#include "core/FreedMemory.h"
#include "midtier/TSocketConnection.h"
#include "utils/ServerReply.h"

#include <QCoreApplication>

#include <libpq-fe.h>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_list_fetch --host H --port P --rows N --pg CONNINFO [--runs R]\n"
                  "GetCliePesq end to end against libpq fetching the same rows from PostgreSQL through a\n"
                  "prepared statement (the password comes from PGPASSWORD), and the loaded dataset's\n"
                  "memory against the rows' text bytes. The server must serve a database seeded with N\n"
                  "clients.");
        return 0;
    }
    const std::string host = bench::Option(argc, argv, "--host", "127.0.0.1");
    const int port = std::stoi(bench::Option(argc, argv, "--port", "47512"));
    const long rows = std::stol(bench::Option(argc, argv, "--rows", "0"));
    const std::string conninfo = bench::Option(argc, argv, "--pg");
    const int runs = std::stoi(bench::Option(argc, argv, "--runs", rows >= 100000 ? "15" : rows >= 10000 ? "21" : "41"));
    try {
        pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
        QCoreApplication app(argc, argv);
        pf::TSocketConnection connection;
        connection.SetServerName(bench::kServerName);
        connection.SetHost(host);
        connection.SetPort(port);
        connection.Open();
        bench::ScreenDatasets datasets;

        PGconn* pg = PQconnectdb(conninfo.c_str());
        if (PQstatus(pg) != CONNECTION_OK) throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(pg));
        PGresult* prepared = PQprepare(pg, "clients", bench::kClientListSql, 0, nullptr);
        const bool preparedOk = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
        if (!preparedOk) throw std::runtime_error(std::string("PostgreSQL cannot prepare the list: ") + PQerrorMessage(pg));

        const auto ours = [&] {
            const auto start = bench::Clock::now();
            // As the screen does it: the reply's packet is moved into the check, not copied.
            datasets.clients->SetData(pf::CheckResultServ(connection.AppServer().Call("GetCliePesq", {}), true, 0));
            return bench::MsSince(start);
        };
        std::size_t pgBytes = 0;
        long pgRows = 0;
        const auto baseline = [&] {
            const auto start = bench::Clock::now();
            PGresult* r = PQexecPrepared(pg, "clients", 0, nullptr, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(pg));
            std::size_t bytes = 0;
            const int n = PQntuples(r);
            pgRows = n;
            for (int row = 0; row < n; ++row)
                for (int c = 0; c < 5; ++c) bytes += static_cast<std::size_t>(PQgetlength(r, row, c));
            PQclear(r);
            pgBytes = bytes;
            return bench::MsSince(start);
        };
        bench::Alternate(2, ours, baseline);
        const auto [o, b] = bench::Alternate(runs, ours, baseline);
        if (datasets.clients->RecordCount() != rows)
            throw std::runtime_error("the server sent " + std::to_string(datasets.clients->RecordCount()) + " clients, expected " +
                                     std::to_string(rows));
        if (pgRows != rows)
            throw std::runtime_error("PostgreSQL sent " + std::to_string(pgRows) + " clients, expected " + std::to_string(rows));
        bench::Report({"GetCliePesq end to end vs libpq fetch", rows, o, b, "ms", bench::Goal::AtMost, 1.0, bench::JudgedAt(rows)});

        // Memory: what one load keeps once the reply is gone, against the texts themselves.
        datasets.clients->Close();
        const std::size_t before = bench::HeapInUse();
        ours();
        const std::size_t kept = bench::HeapInUse() - before;
        const pf::DataPacket& packet = *datasets.clients->Packet();
        std::size_t textBytes = 0;
        for (std::size_t r = 0; r < packet.RowCount(); ++r)
            for (std::size_t c = 0; c < packet.Fields().size(); ++c) textBytes += packet.Text(r, c).size();
        std::printf("  dataset: %zu bytes kept on the heap, %zu counted by the packet, %zu text bytes (PostgreSQL "
                    "sent %zu)\n",
                    kept, packet.MemoryBytes(), textBytes, pgBytes);
        bench::Report({"client dataset memory vs rows' text bytes", rows, kept / 1e6, textBytes / 1e6, "MB",
                       bench::Goal::AtMost, 2.0, bench::JudgedAt(rows)});
        PQfinish(pg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_list_fetch: %s\n", e.what());
        return 1;
    }
    return 0;
}

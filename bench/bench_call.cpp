// One getVd_Filial call as the screen makes it (call, reply check, dataset load), against a
// raw loopback request/reply of the same byte sizes with a tiny echo server of our own.
#include "Datasets.h"
#include "Measure.h"
#include "RawSocket.h"

#include "midtier/TSocketConnection.h"
#include "midtier/Wire.h"
#include "utils/ServerReply.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr const char* kServerName = "DGX51200.rdmDevolucao";

std::string callFrame(const std::string& branch)
{
    return pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"getVd_Filial", {pf::Variant(branch)}}));
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_call --host H --port P [--calls N]\n"
                  "Median time of one getVd_Filial call on the client side (call, reply check and dataset\n"
                  "load) against a raw loopback request/reply of the same sizes between two processes.");
        return 0;
    }
    const std::string host = bench::Option(argc, argv, "--host", "127.0.0.1");
    const int port = std::stoi(bench::Option(argc, argv, "--port", "47512"));
    const int calls = std::stoi(bench::Option(argc, argv, "--calls", "4000"));
    try {
        // The real sizes, asked of the real server with a raw socket; the echo server forks
        // before Qt starts any thread.
        const int probe = bench::RawConnect(host, port);
        bench::RawExchange(probe, pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::OpenRequest{kServerName})));
        const std::string request = callFrame("0001");
        const std::string reply = bench::RawExchange(probe, request);
        bench::RawClose(probe);
        bench::EchoServer echo(request.size(), reply.size());

        QCoreApplication app(argc, argv);
        pf::TSocketConnection connection;
        connection.SetServerName(kServerName);
        connection.SetHost(host);
        connection.SetPort(port);
        connection.Open();
        bench::ScreenDatasets datasets;
        const auto ours = [&] {
            const auto start = bench::Clock::now();
            const pf::Variant r = connection.AppServer().Call("getVd_Filial", {pf::Variant(std::string("0001"))});
            datasets.branch->SetData(pf::CheckResultServ(r, true, 0));
            return bench::MsSince(start) * 1000;
        };
        const int raw = bench::RawConnect("127.0.0.1", echo.Port());
        std::string answer(reply.size(), '\0');
        const auto baseline = [&] {
            const auto start = bench::Clock::now();
            bench::SendAll(raw, request.data(), request.size());
            bench::ReceiveExact(raw, answer.data(), answer.size());
            return bench::MsSince(start) * 1000;
        };
        bench::Alternate(calls / 10, ours, baseline);  // warm-up
        const auto [o, b] = bench::Alternate(calls, ours, baseline);
        // Where the time goes: the same call from a raw socket, so that only the server is ours.
        const int direct = bench::RawConnect(host, port);
        bench::RawExchange(direct, pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::OpenRequest{kServerName})));
        const auto [serverOnly, echoAgain] = bench::Alternate(calls, [&] {
            const auto start = bench::Clock::now();
            bench::SendAll(direct, request.data(), request.size());
            bench::ReceiveExact(direct, answer.data(), answer.size());
            return bench::MsSince(start) * 1000;
        }, baseline);
        bench::RawClose(direct);
        std::printf("  breakdown: raw client to our server %.1f us, raw echo %.1f us\n", serverOnly, echoAgain);
        if (datasets.branch->FieldByName("CDFILIAL").AsString() != "0001") throw std::runtime_error("wrong branch read");
        bench::RawClose(raw);
        bench::Report({"getVd_Filial call, client side (median)", 0, o, b, "us", bench::Goal::AtMost, 1.5});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_call: %s\n", e.what());
        return 1;
    }
    return 0;
}

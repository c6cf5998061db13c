// Entering the screen through IniProc until it is shown, its first branch lookup included,
// against a bare dialog with the same widgets (same Qt classes, places and texts) plus one raw
// loopback round trip of the lookup's sizes. Runs under the offscreen platform against a
// running server.
// Shared by both sides: every widget the screen shows, of the same Qt class, in the same place,
// with the same text, font, colours and icon, in a window of the same size, font and colours,
// taken from the screen as shown; a new
// loopback connection per opening and a request and reply of the lookup's sizes (the baseline's
// peer answers at once, with no opening handshake before the request); the end taken alike, at
// the first turn of the event loop after the window's first paint; Qt's Portuguese translations,
// loaded once as dgx-host loads them. The baseline asks for each font by the family found for
// the screen's (no substitution to look up), and its edits have no masks.
#include "Blueprint.h"
#include "ClientQuery.h"
#include "Measure.h"
#include "PaintProbe.h"
#include "RawSocket.h"

#include "Cli_dgx51200.h"
#include "TfrmDevGerRel.h"
#include "core/FreedMemory.h"
#include "forms/DialogTestHooks.h"
#include "forms/Translations.h"
#include "core/Wire.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cstdio>


int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_screen_open --host H --port P --report-dir DIR [--runs R] [--only ours|baseline]\n"
                  "Enters the screen through IniProc until it is shown (with its first branch lookup)\n"
                  "against a bare dialog of the same widgets plus one raw round trip of the lookup's\n"
                  "sizes. Set QT_QPA_PLATFORM=offscreen; the server must be running.\n"
                  "--only runs one side R times after the warm-up and prints its median, for a\n"
                  "profiler to see that side alone.");
        return 0;
    }
    const std::string host = bench::Option(argc, argv, "--host", "127.0.0.1");
    const int port = std::stoi(bench::Option(argc, argv, "--port", "47512"));
    const std::string reports = bench::Option(argc, argv, "--report-dir");
    const int runs = std::stoi(bench::Option(argc, argv, "--runs", "41"));
    const std::string only = bench::Option(argc, argv, "--only");
    if (!only.empty() && only != "ours" && only != "baseline") {
        std::fprintf(stderr, "bench_screen_open: --only takes ours or baseline, not %s\n", only.c_str());
        return 2;
    }
    try {
        const int probe = bench::RawConnect(host, port);
        bench::RawExchange(probe, bench::OpenFrame());
        const std::string request = bench::BranchLookupFrame();
        const std::string reply = bench::RawExchange(probe, request);
        bench::RawClose(probe);
        bench::EchoServer echo(request.size(), reply.size());

        qputenv("DGX_SERVER_HOST", QByteArray::fromStdString(host));
        qputenv("DGX_SERVER_PORT", QByteArray::number(port));
        qputenv("DGX_PROCESS_BRANCH", "0001");
        if (!reports.empty()) qputenv("DGX_REPORT_DIR", QByteArray::fromStdString(reports));
        pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
        QApplication app(argc, argv);
        // As dgx-host does before any window; both sides' Qt texts then go through it, as those
        // of any localized Qt program do.
        if (const std::string problem = pf::LoadQtTranslations(); !problem.empty())
            throw std::runtime_error(problem);
        pf::DialogTestHooks::Record();
        pf::DialogTestHooks::AnswerAll(pf::DialogAnswer{pf::mrOk, {}, false});

        bench::Blueprint blueprint;
        bench::WindowPaintProbe screenShown(
            [](QWidget* window) {
                return Cli_dgx51200::frmDevGerRel && window == Cli_dgx51200::frmDevGerRel->Widget();
            },
            [&] {
                if (blueprint.pieces.empty()) blueprint = bench::BlueprintOf(Cli_dgx51200::frmDevGerRel->Widget());
                Cli_dgx51200::frmDevGerRel->Close();
            });
        const auto ours = [&] {
            screenShown.Arm();
            const auto start = bench::Clock::now();
            IniProc(pf::Variant(std::string("123")));
            if (!pf::DialogTestHooks::Shown().empty())
                throw std::runtime_error("the screen showed a message: " + pf::DialogTestHooks::Shown().front().text);
            return std::chrono::duration<double, std::milli>(screenShown.Shown() - start).count();
        };
        std::string answer(reply.size(), '\0');
        const auto baseline = [&] {
            QEventLoop loop;
            QDialog* dialog = nullptr;
            bench::WindowPaintProbe shown([&](QWidget* window) { return window == dialog; }, [&] { loop.quit(); });
            shown.Arm();
            const auto start = bench::Clock::now();
            dialog = new QDialog;
            bench::Build(blueprint, dialog);
            const int fd = bench::RawConnect("127.0.0.1", echo.Port());
            bench::SendAll(fd, request.data(), request.size());
            bench::ReceiveExact(fd, answer.data(), answer.size());
            bench::RawClose(fd);
            dialog->show();
            loop.exec();
            const double ms = std::chrono::duration<double, std::milli>(shown.Shown() - start).count();
            delete dialog;
            return ms;
        };
        ours();  // the screen's widgets for the bare dialog
        baseline();
        // Each opening is a new connection, and the server hands connections to its workers in
        // turn (one per core by default, on this machine): until each worker has served one,
        // an opening meets a worker whose caches and memory are cold, which no opening meets
        // on a server in use.
        for (int i = 0; i < 2 * QThread::idealThreadCount(); ++i) {
            ours();
            baseline();
        }
        std::printf("  the bare dialog holds %zu widgets like the screen's\n", blueprint.pieces.size());
        if (!only.empty()) {
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) times.push_back(only == "ours" ? ours() : baseline());
            std::printf("  %s alone: median %.3f ms over %d runs\n", only.c_str(), bench::Median(times), runs);
            return 0;
        }
        const auto [o, b] = bench::Alternate(runs, ours, baseline);
        bench::Report({"screen open with its first branch lookup", 0, o, b, "ms", bench::Goal::AtMost, 1.5});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_screen_open: %s\n", e.what());
        return 1;
    }
    return 0;
}

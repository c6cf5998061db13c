// The batch run's whole cost, against the same file made from the screen a user opens.
// - ours: `dgx-host --export FILE` as a scheduler runs it, a process of its own timed from its
//   start to its exit: the host, the package, the screen entered through IniProc, the criteria
//   written and checked, the fetch, the export.
// - baseline: a process of its own that starts the same way (the allocator told what dgx-host
//   tells it, the offscreen platform, the package entered through IniProc), clicks "Visualizar"
//   once the screen is up and exports from the open preview, its save dialog answered with the
//   same file; then closes the screen. That is the same file made the way a user makes it, the
//   user's reading time left out. Both use the screen's criteria at entry (branch 0001, every
//   other criterion "Todos"), the same server, report definition and settings.
// Runs alternate, so that both meet the same state of the machine; each writes a file of its
// own, removed before the next run.
#include "Measure.h"

#include "Cli_dgx51200.h"
#include "basescreen/ReportDialogs.h"
#include "basescreen/ReportPreview.h"
#include "basescreen/TfrmDadosGerRel.h"
#include "core/FreedMemory.h"
#include "forms/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace {

// The baseline's own process: the screen, "Visualizar", the export from the preview.
int previewExport(int argc, char** argv, const std::string& path)
{
    pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
    QApplication app(argc, argv);
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix();
    pf::SetSaveFileHook([&](const std::string&) { return path; });
    bool exported = false;
    pf::SetReportWindowHook([&](QDialog& window) {
        auto& preview = dynamic_cast<pf::ReportPreview&>(window);
        if (suffix == QLatin1String("pdf")) preview.ExportPdf();
        else preview.ExportXlsx();
        exported = QFile::exists(QString::fromStdString(path));
        return int(QDialog::Accepted);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* screen = dynamic_cast<pf::TfrmDadosGerRel*>(w);
            if (!screen || !screen->isVisible() || QApplication::activeModalWidget() != screen) continue;
            poll.stop();
            screen->sbtPreview->click();
            screen->Close();
            return;
        }
    });
    poll.start(5);
    IniProc(pf::Variant());
    pf::Application().DestroyForms();
    return exported ? 0 : 3;
}

double timedRun(const QString& program, const QStringList& arguments, const QString& output)
{
    QFile::remove(output);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const bench::Clock::time_point start = bench::Clock::now();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + " " + arguments.join(u' ') + " failed with exit code " +
                                  QString::number(process.exitCode()))
                                     .toStdString());
    const double ms = bench::MsSince(start);
    if (!QFile::exists(output)) throw std::runtime_error(output.toStdString() + " was not written");
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_batch_run --port P --rows N --report-dir DIR --host-program DGX_HOST [--runs R] [--scratch DIR]\n"
                  "    times dgx-host --export of report DGX512 (the screen's criteria at entry: branch 0001) to XLSX\n"
                  "    and to PDF, each a process of its own, against a process that opens the screen, clicks\n"
                  "    Visualizar and exports from the preview. QT_QPA_PLATFORM=offscreen.\n"
                  "bench_batch_run --preview-export FILE\n"
                  "    the baseline's process alone (the server and report folder from DGX_SERVER_PORT and\n"
                  "    DGX_REPORT_DIR).");
        return 0;
    }
    try {
        if (const std::string file = bench::Option(argc, argv, "--preview-export"); !file.empty())
            return previewExport(argc, argv, file);

        const long rows = std::stol(bench::Option(argc, argv, "--rows", "0"));
        const int runs = std::stoi(bench::Option(argc, argv, "--runs", rows >= 100000 ? "3" : "5"));
        const QString host = QString::fromStdString(bench::Option(argc, argv, "--host-program"));
        const QString port = QString::fromStdString(bench::Option(argc, argv, "--port", "47512"));
        const QString reports = QString::fromStdString(bench::Option(argc, argv, "--report-dir"));
        const QString scratchRoot = QString::fromStdString(bench::Option(argc, argv, "--scratch", QDir::tempPath().toStdString()));
        if (host.isEmpty() || reports.isEmpty()) throw std::runtime_error("--host-program and --report-dir are needed");
        QTemporaryDir scratch(scratchRoot + QStringLiteral("/bench-batch-XXXXXX"));
        if (!scratch.isValid()) throw std::runtime_error("no scratch folder in " + scratchRoot.toStdString());
        // The baseline's process reads the same settings through the variables dgx-host's
        // options set.
        qputenv("DGX_SERVER_PORT", port.toUtf8());
        qputenv("DGX_REPORT_DIR", reports.toUtf8());
        const QString self = QString::fromLocal8Bit(argv[0]);

        for (const char* format : {"xlsx", "pdf"}) {
            const QString ours = scratch.filePath(QStringLiteral("batch.") + QLatin1String(format));
            const QString theirs = scratch.filePath(QStringLiteral("preview.") + QLatin1String(format));
            const auto [batch, preview] = bench::Alternate(
                runs,
                [&] {
                    return timedRun(host, {"--export", ours, "--server-port", port, "--report-dir", reports}, ours);
                },
                [&] { return timedRun(self, {"--preview-export", theirs}, theirs); });
            std::printf("  %s: batch run %.0f ms, screen and preview export %.0f ms (medians of %d)\n", format, batch,
                        preview, runs);
            bench::Report({std::string("dgx-host --export ") + (format[0] == 'p' ? "PDF" : "XLSX") +
                               " vs screen start + export from the preview",
                           rows, batch, preview, "ms", bench::Goal::AtMost, 1.2, bench::JudgedAt(rows)});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_batch_run: %s\n", e.what());
        return 1;
    }
    return 0;
}

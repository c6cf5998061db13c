// The cold start: dgx-host from its spawn to the first paint of the screen against a loopback
// server, as a whole process, against a bare Qt Widgets program (cold_start_bare) that shows a
// dialog with the same widgets after one round trip to the same server.
// Shared by both sides: a new process spawned the same way with the same environment (the
// offscreen platform, the settings that point to the server), the allocator's setting, Qt's
// Portuguese translations, every widget the screen shows (same Qt class, place, text, font,
// colours and icon, the window's size, font, colours and title, taken from the screen as shown),
// the server, and the stopwatch: a
// Qt plugin both load (firstpaint/) that takes the clock at the first turn of the event loop
// after the window's first paint, counts the shared libraries mapped then and ends the process.
// The bare side sends the opening and the lookup in one write and reads both replies, where the
// client makes two round trips; its fonts are asked for by the family found for the screen's
// (no substitution to look up), and its edits have no masks.
// The floor of the libraries: the same bare program with the client's eight libraries loaded
// into it at its start (LD_PRELOAD), so that the loader maps and relocates them and runs their
// initializers as it does for dgx-host, and nothing of them is used. What dgx-host takes beyond
// that floor is the screen's own work.
// Runs take turns, after a warm-up that lets every worker of the server serve some.
#include "Blueprint.h"
#include "ClientQuery.h"
#include "Measure.h"
#include "PaintProbe.h"
#include "RawSocket.h"

#include "Cli_dgx51200.h"
#include "TfrmDevGerRel.h"
#include "core/Wire.h"
#include "forms/DialogTestHooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The libraries dgx-host maps beyond a bare Qt Widgets program: the platform's seven that the
// screen needs and the package. The floor's run checks that it maps as many as dgx-host.
const char* const kClientLibraries[] = {"libpf_core.so",      "libpf_components.so", "libpf_forms.so",
                                        "libpf_midtier.so",   "libpf_utils.so",      "libpf_reportkit.so",
                                        "libpf_basescreen.so", "libPkg_DGX51200.so"};

struct Painted {
    double ms = 0;  // from spawn to first paint
    int libraries = 0;
    std::string title;  // of the window painted
};

// Spawns argv with extra environment entries; its descriptor 3 is the probe's pipe. The
// loader's statistics go to statsFile when given.
Painted spawnUntilPainted(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const bench::Clock::time_point start = bench::Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    std::string line;
    char buffer[128];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long ns = 0;
    int libraries = 0, consumed = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line.c_str(), "%lld %d %n", &ns, &libraries, &consumed) != 2)
        throw std::runtime_error(argv[0] + " ended without painting (status " + std::to_string(status) + ")");
    std::string title = line.substr(static_cast<std::size_t>(consumed));
    if (!title.empty() && title.back() == '\n') title.pop_back();
    const auto painted = bench::Clock::time_point(std::chrono::nanoseconds(ns));
    return {std::chrono::duration<double, std::milli>(painted - start).count(), libraries, title};
}

// "total startup time in dynamic loader: N cycles" and the relocations, from LD_DEBUG=statistics.
std::string loaderStatistics(const std::vector<std::string>& argv, std::vector<std::string> env, const QString& folder)
{
    const QString prefix = folder + QStringLiteral("/ld-stats");
    env.push_back("LD_DEBUG=statistics");
    env.push_back("LD_DEBUG_OUTPUT=" + prefix.toStdString());
    spawnUntilPainted(argv, env);
    std::string summary;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("ld-stats.*")}, QDir::Files)) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (QByteArray line : file.readAll().split('\n')) {
            line = line.simplified();
            const qsizetype colon = line.indexOf(": ");
            if (colon < 0) continue;
            line = line.mid(colon + 2);  // after the process id
            if (line.startsWith("total startup time") || line.startsWith("number of relocations:") ||
                line.startsWith("number of relative relocations"))
                summary += "    " + line.toStdString() + "\n";
        }
        file.remove();
    }
    return summary;
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_cold_start --port P --host-program DGX_HOST --bare-program COLD_START_BARE\n"
                  "                 --plugin-dir DIR --report-dir DIR [--host H] [--runs R] [--warm-up W]\n"
                  "                 [--only ours|baseline]\n"
                  "Spawns dgx-host and the bare program in turn, R times each (default 21) after W\n"
                  "spawns of each (default twice the cores), and times each from its spawn to its\n"
                  "window's first paint; medians and their ratio. DIR of --plugin-dir holds generic/\n"
                  "with the first-paint plugin. The server must be running. --only spawns one side R\n"
                  "times after the warm-up and prints its median, for a profiler to see that side alone.\n"
                  "The floor, the bare program with dgx-host's libraries (DGX_HOST's ../lib) preloaded,\n"
                  "takes its turn too.");
        return 0;
    }
    const std::string host = bench::Option(argc, argv, "--host", "127.0.0.1");
    const int port = std::stoi(bench::Option(argc, argv, "--port", "47512"));
    const std::string hostProgram = bench::Option(argc, argv, "--host-program");
    const std::string bareProgram = bench::Option(argc, argv, "--bare-program");
    const std::string pluginDir = bench::Option(argc, argv, "--plugin-dir");
    const std::string reports = bench::Option(argc, argv, "--report-dir");
    const int runs = std::stoi(bench::Option(argc, argv, "--runs", "21"));
    const std::string only = bench::Option(argc, argv, "--only");
    try {
        if (!only.empty() && only != "ours" && only != "baseline")
            throw std::runtime_error("--only takes ours or baseline, not " + only);
        if (hostProgram.empty() || bareProgram.empty() || pluginDir.empty())
            throw std::runtime_error("--host-program, --bare-program and --plugin-dir are needed (see --help)");
        const int warmUp = std::stoi(bench::Option(argc, argv, "--warm-up", std::to_string(2 * QThread::idealThreadCount())));
        QTemporaryDir scratch;
        if (!scratch.isValid()) throw std::runtime_error("no temporary folder");

        // The opening and the lookup as the client sends them, and the sizes of their replies.
        const std::string open = bench::OpenFrame();
        const std::string lookup = bench::BranchLookupFrame();
        const int probe = bench::RawConnect(host, port);
        const std::size_t replyBytes = bench::RawExchange(probe, open).size() + bench::RawExchange(probe, lookup).size();
        bench::RawClose(probe);
        const QString requestFile = scratch.filePath(QStringLiteral("request"));
        {
            QFile f(requestFile);
            if (!f.open(QIODevice::WriteOnly) || f.write((open + lookup).data(), qint64(open.size() + lookup.size())) < 0)
                throw std::runtime_error("cannot write " + requestFile.toStdString());
        }

        const std::vector<std::string> settings = {
            "DGX_SERVER_HOST=" + host, "DGX_SERVER_PORT=" + std::to_string(port), "DGX_PROCESS_BRANCH=0001",
            "DGX_REPORT_DIR=" + reports};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
        for (const std::string& s : settings) {
            const std::size_t eq = s.find('=');
            qputenv(s.substr(0, eq).c_str(), QByteArray::fromStdString(s.substr(eq + 1)));
        }

        // The screen as shown, once in this process, for the bare side's blueprint.
        bench::Blueprint blueprint;
        QString title;
        {
            QApplication app(argc, argv);
            pf::DialogTestHooks::Record();
            pf::DialogTestHooks::AnswerAll(pf::DialogAnswer{pf::mrOk, {}, false});
            bench::WindowPaintProbe shown(
                [](QWidget* window) {
                    return Cli_dgx51200::frmDevGerRel && window == Cli_dgx51200::frmDevGerRel->Widget();
                },
                [&] {
                    blueprint = bench::BlueprintOf(Cli_dgx51200::frmDevGerRel->Widget());
                    title = Cli_dgx51200::frmDevGerRel->Widget()->windowTitle();
                    Cli_dgx51200::frmDevGerRel->Close();
                });
            shown.Arm();
            IniProc(pf::Variant());
            if (!pf::DialogTestHooks::Shown().empty())
                throw std::runtime_error("the screen showed a message: " + pf::DialogTestHooks::Shown().front().text);
        }
        const QString blueprintFile = scratch.filePath(QStringLiteral("blueprint"));
        bench::SaveBlueprint(blueprint, blueprintFile.toStdString());

        // A runtime folder of our own, as a desktop session gives one (without it Qt warns).
        const std::vector<std::string> probeEnv = {"QT_QPA_PLATFORM=offscreen", "QT_PLUGIN_PATH=" + pluginDir,
                                                   "QT_QPA_GENERIC_PLUGINS=dgxfirstpaint",
                                                   "XDG_RUNTIME_DIR=" + scratch.path().toStdString()};
        const std::vector<std::string> oursArgv = {hostProgram};
        const std::vector<std::string> bareArgv = {bareProgram,  "--blueprint", blueprintFile.toStdString(),
                                                   "--request",  requestFile.toStdString(),
                                                   "--reply-bytes", std::to_string(replyBytes),
                                                   "--host",     host,
                                                   "--port",     std::to_string(port),
                                                   "--title",    title.toStdString()};
        Painted lastOurs, lastBare;
        // A message box painted first would be timed instead of the screen.
        const auto painted = [&](const std::vector<std::string>& argv, const std::vector<std::string>& env, Painted& last) {
            last = spawnUntilPainted(argv, env);
            if (last.title != title.toStdString())
                throw std::runtime_error(argv[0] + " painted \"" + last.title + "\" first, not the screen");
            return last.ms;
        };
        std::string preload;
        const std::string libraryFolder = QFileInfo(QString::fromStdString(hostProgram)).absolutePath().toStdString() + "/../lib/";
        for (const char* library : kClientLibraries) {
            if (!QFileInfo::exists(QString::fromStdString(libraryFolder + library)))
                throw std::runtime_error("the floor needs " + libraryFolder + library + ", beside " + hostProgram + "'s build");
            preload += (preload.empty() ? "" : " ") + libraryFolder + library;
        }
        std::vector<std::string> floorEnv = probeEnv;
        floorEnv.push_back("LD_PRELOAD=" + preload);
        Painted lastFloor;
        const auto ours = [&] { return painted(oursArgv, probeEnv, lastOurs); };
        const auto bare = [&] { return painted(bareArgv, probeEnv, lastBare); };
        const auto floor = [&] { return painted(bareArgv, floorEnv, lastFloor); };
        for (int i = 0; i < warmUp; ++i) {
            ours();
            bare();
            if (only.empty()) floor();
        }
        std::printf("  the bare dialog holds %zu widgets like the screen's\n", blueprint.pieces.size());
        if (!only.empty()) {
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) times.push_back(only == "ours" ? ours() : bare());
            std::printf("  %s alone: median %.3f ms over %d runs\n", only.c_str(), bench::Median(times), runs);
            return 0;
        }
        const std::vector<double> medians = bench::TakeTurns(runs, {ours, bare, floor});
        const double o = medians[0], b = medians[1], f = medians[2];
        std::printf("  shared libraries mapped at the first paint: dgx-host %d, bare %d, bare with the libraries %d\n",
                    lastOurs.libraries, lastBare.libraries, lastFloor.libraries);
        if (lastFloor.libraries != lastOurs.libraries)
            throw std::runtime_error("the floor maps " + std::to_string(lastFloor.libraries) + " libraries where dgx-host maps " +
                                     std::to_string(lastOurs.libraries) + "; the list of the client's libraries is out of date");
        std::printf("  dgx-host's loader at its start:\n%s", loaderStatistics(oursArgv, probeEnv, scratch.path()).c_str());
        std::printf("  the bare program's loader at its start:\n%s",
                    loaderStatistics(bareArgv, probeEnv, scratch.path()).c_str());
        bench::Report({"cold start: spawn to the screen's first paint", 0, o, b, "ms", bench::Goal::AtMost, 1.15});
        bench::Figure loaded{"floor: the bare program with the client's libraries loaded", 0, f, b, "ms"};
        loaded.floor = true;
        bench::Report(loaded);
        bench::Figure beyond{"cold start vs that floor (the screen's own work)", 0, o, f, "ms"};
        beyond.shown = true;
        bench::Report(beyond);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_cold_start: %s\n", e.what());
        return 1;
    }
    return 0;
}

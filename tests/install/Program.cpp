/*
 * Runs a program synchronously and gathers its exit code and output, and builds the environment to
 * run it in. Failures to start, crashes and timeouts are reported in the result, not thrown, so
 * callers must check exitCode.
 */
#include "Program.h"

#include <QProcess>

namespace dgx::test {

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000)) {
        run.err = program + ": " + process.errorString();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // After the kill a short second wait reaps the process; exitCode keeps its -1, and the
        // output written so far is still collected below, after the timeout message in err.
        process.kill();
        process.waitForFinished(5000);
        run.err = program + QStringLiteral(": still running after %1 ms, killed\n").arg(timeoutMs);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err += QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment CleanEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(u"DGX_") || name.startsWith(u"XDG_") || name.startsWith(u"LD_") ||
            name == u"DISPLAY" || name == u"WAYLAND_DISPLAY" || name == u"QT_QPA_PLATFORM")
            env.remove(name);
    // The XDG_ variables were removed above, so these insertions must come after the loop. The
    // folders are only named here, not created.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    return env;
}

}  // namespace dgx::test

#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace dgx::test {

// A program run to its end (or killed once timeoutMs has passed).
struct ProgramRun {
    int exitCode = -1;  // -1 when it crashed, could not start or was killed
    QString out;
    QString err;
    QString All() const { return out + err; }
};

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs = 60000);

// The caller's environment without any of the client's or server's settings, the user's
// configuration folders or a display: what runs in it sees only what a test gives it.
QProcessEnvironment CleanEnvironment(const QString& home);

}  // namespace dgx::test

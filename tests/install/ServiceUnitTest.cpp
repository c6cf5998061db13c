// The server's systemd unit as packaged: hardened, yet still able to do what the server does;
// and, where systemd runs the machine and the package is installed, the service itself.
#include "Program.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using dgx::test::ProgramRun;

ProgramRun RunCommand(const QString& program, const QStringList& arguments)
{
    return dgx::test::RunProgram(program, arguments, QProcessEnvironment::systemEnvironment());
}

const QString kBuiltUnit = QStringLiteral(DGX_BUILD_DIR "/packaging/dgx51200-appserver.service");

QString UnitText()
{
    QFile file(kBuiltUnit);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

bool HasLine(const QString& unit, const QString& line)
{
    return unit.contains(QRegularExpression("^" + QRegularExpression::escape(line) + "$",
                                            QRegularExpression::MultilineOption));
}

TEST(ServiceUnit, IsHardenedToALowExposure)
{
    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed (Debian package systemd, tools/deps)";
    ASSERT_TRUE(QFileInfo::exists(kBuiltUnit)) << kBuiltUnit.toStdString();
    const ProgramRun review = RunCommand(analyze, {"security", "--offline=true", "--threshold=25", kBuiltUnit});
    const QRegularExpressionMatch level =
        QRegularExpression(R"(Overall exposure level for \S+: (\d+\.\d))").match(review.out + review.err);
    ASSERT_TRUE(level.hasMatch()) << (review.out + review.err).toStdString();
    EXPECT_LE(level.captured(1).toDouble(), 2.5) << review.out.toStdString();
    EXPECT_EQ(review.exitCode, 0) << review.out.toStdString();
}

// What hardening must leave: the server listens on TCP from anywhere, reaches PostgreSQL over
// TCP or its local socket, reads its settings and writes its state folder; and the service
// manager hears from it.
TEST(ServiceUnit, KeepsWhatTheServerNeedsAndItsLimits)
{
    const QString unit = UnitText();
    ASSERT_FALSE(unit.isEmpty()) << kBuiltUnit.toStdString();
    for (const char* line : {"Type=notify", "WatchdogSec=30s", "TimeoutStopSec=45s", "MemoryMax=1G",
                             "LimitNOFILE=16384", "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX",
                             "StateDirectory=dgx51200", "StateDirectoryMode=0700", "UMask=0077"})
        EXPECT_TRUE(HasLine(unit, line)) << line;
    for (const char* absent : {"PrivateNetwork=", "IPAddressDeny=", "ReadOnlyPaths=", "InaccessiblePaths="})
        EXPECT_FALSE(unit.contains(absent)) << absent;
}

// Where systemd is PID 1 and the package is installed, the packaged service starts, says it is
// ready, and answers the health probe.
TEST(ServiceUnit, ThePackagedServiceAnswersTheHealthProbe)
{
    std::ifstream comm("/proc/1/comm");
    std::string init;
    std::getline(comm, init);
    if (init != "systemd")
        GTEST_SKIP() << "systemd is not PID 1 on this machine (PID 1 is \"" << init
                     << "\"), so no service can be started here";
    const ProgramRun installed = RunCommand("dpkg-query", {"-W", "-f=${Status}", "dgx51200-appserver"});
    if (!installed.out.contains("install ok installed"))
        GTEST_SKIP() << "the dgx51200-appserver package is not installed on this machine; install the .deb "
                        "of this build to run the service";
    const ProgramRun start = RunCommand("systemctl", {"restart", "dgx51200-appserver.service"});
    ASSERT_EQ(start.exitCode, 0) << start.err.toStdString();
    // restart returns once the server has said READY, that is, once it listens.
    const ProgramRun active = RunCommand("systemctl", {"is-active", "dgx51200-appserver.service"});
    EXPECT_EQ(active.out.trimmed(), "active");
    const ProgramRun files = RunCommand("dpkg-query", {"-L", "dgx51200-appserver"});
    const QString server = QRegularExpression("^(/\\S*/sbin/appserver)$", QRegularExpression::MultilineOption)
                               .match(files.out)
                               .captured(1);
    ASSERT_FALSE(server.isEmpty()) << files.out.toStdString();
    const ProgramRun check = RunCommand(server, {"--check", "127.0.0.1:47512"});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
}

}  // namespace

// What the server does before it serves: settings refused before the database is touched, a
// database it cannot reach said at once, and what it creates kept from other users.
#include "RunProgram.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string Appserver() { return dgx::test::ServerProcess::Executable("appserver"); }

TEST(Startup, AnAddressRefusedForWantOfTlsCreatesNoDatabase)
{
    QTemporaryDir folder;
    const std::string database = folder.filePath("new/appserver.db").toStdString();
    const ProgramRun run =
        RunProgram({Appserver(), "--config", "/dev/null", "--sqlite-path", database, "--host", "0.0.0.0", "--port", "0"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("setting host: 0.0.0.0"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("database"), std::string::npos) << run.err;
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("new"))) << "the database's folder was created";
}

// A port on loopback that nothing listens on: bound, then closed again.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The server keeps trying for a while (a database server may still be starting), but says what
// failed at the first attempt, on one clean line, instead of after seconds of silence.
TEST(Startup, AnUnusableDatabaseIsSaidAtTheFirstFailure)
{
    QTemporaryDir folder;
    std::ofstream(folder.filePath("a-file").toStdString()) << "not a folder";
    struct Case {
        const char* label;
        QStringList arguments;
        const char* says;
    };
    const Case cases[] = {
        {"PostgreSQL not listening",
         {"--pg-host", "127.0.0.1", "--pg-port", QString::number(ClosedPort()), "--pg-dbname", "dgx"},
         "Connection refused"},
        {"SQLite path under a file", {"--sqlite-path", folder.filePath("a-file/appserver.db")}, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QProcess server;
        server.setProgram(QString::fromStdString(Appserver()));
        server.setArguments(QStringList{"--config", "/dev/null", "--port", "0"} + c.arguments);
        const auto started = Clock::now();
        server.start();
        ASSERT_TRUE(server.waitForStarted());
        QByteArray log;
        while (!log.contains("retrying") && Clock::now() - started < std::chrono::seconds(5) &&
               server.state() == QProcess::Running) {
            server.waitForReadyRead(100);
            log += server.readAllStandardError();
        }
        const auto waited = Clock::now() - started;
        server.kill();
        server.waitForFinished();
        EXPECT_LT(waited, std::chrono::seconds(4)) << log.toStdString();
        EXPECT_TRUE(log.contains("retrying for 10 s")) << log.toStdString();
        EXPECT_TRUE(log.contains(c.says)) << log.toStdString();
        EXPECT_FALSE(log.contains("\\x")) << "escapes in the message: " << log.toStdString();
    }
}

unsigned Mode(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The database holds clients' registration numbers: none of it may be readable by other users,
// even when the server is started by hand under the usual umask.
TEST(Startup, TheDatabaseAndItsFoldersAreTheServersUsersOnly)
{
    QTemporaryDir folder;
    const std::string base = folder.path().toStdString();
    const std::string database = base + "/state/dgx51200/appserver.db";
    dgx::test::ServerProcess server;
    server.AddArguments({"--sqlite-path", database});
    const mode_t previous = ::umask(022);
    try {
        server.Start();
    } catch (...) {
        ::umask(previous);
        throw;
    }
    ::umask(previous);
    WireClient client(server.Host(), server.Port());
    ASSERT_TRUE(client.Open().ok);
    ExpectServes(client);
    const std::pair<std::string, unsigned> expected[] = {
        {base + "/state", 0700u},         {base + "/state/dgx51200", 0700u}, {database, 0600u},
        {database + "-wal", 0600u},       {database + "-shm", 0600u},
    };
    for (const auto& [path, mode] : expected) EXPECT_EQ(Mode(path), mode) << path;
}

}  // namespace

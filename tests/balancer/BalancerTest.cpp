// Several application servers behind a TCP load balancer: when one dies, its clients get one
// clear failure for the call under way at most, then go on through the other, and no reply is
// ever lost or wrong.
#include "ServerProcess.h"

#include "core/Cp1252.h"
#include "core/DataPacket.h"
#include "midtier/TSocketConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dgx::test::ServerProcess;

// Port 0 lets the system pick a free port. The probe closes on return, so the port is free but not
// reserved: ask for it just before it is used.
std::uint16_t FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// On the balancer's front port a success shows only that HAProxy is listening, not that a server
// behind it answers.
bool Accepts(std::uint16_t port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(200);
}

// HAProxy in the foreground with a configuration of the test's own.
class Balancer {
public:
    Balancer(std::uint16_t front, const std::vector<std::uint16_t>& backends) : port_(front)
    {
        // A single failed check, made every 100 ms, marks a server down, and on-marked-down then
        // cuts its sessions so that clients notice instead of waiting. With redispatch, a
        // connection whose server refuses it can be retried on the other one.
        QString cfg = QStringLiteral(
                          "global\n  maxconn 1000\n"
                          "defaults\n  mode tcp\n  timeout connect 1s\n  timeout client 60s\n  timeout server 60s\n"
                          "  retries 2\n  option redispatch\n"
                          "frontend clients\n  bind 127.0.0.1:%1\n  default_backend servers\n"
                          "backend servers\n  balance roundrobin\n"
                          "  default-server inter 100ms fall 1 rise 1 on-marked-down shutdown-sessions\n")
                          .arg(front);
        int n = 0;
        for (std::uint16_t b : backends) cfg += QStringLiteral("  server app%1 127.0.0.1:%2 check\n").arg(++n).arg(b);
        QFile f(dir_.filePath("haproxy.cfg"));
        f.open(QIODevice::WriteOnly);
        f.write(cfg.toUtf8());
        // Closing flushes the configuration to disk, which has to happen before HAProxy starts and
        // reads it.
        f.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // The -db option keeps HAProxy in the foreground, so process_ is the balancer itself and
        // the destructor's terminate reaches it.
        process_.start(QStringLiteral("haproxy"), {"-db", "-f", f.fileName()});
        // Tries up to 100 times with 20 ms between, then gives up silently; the test checks Up()
        // to find out whether it worked.
        for (int i = 0; i < 100 && !Accepts(port_); ++i) QThread::msleep(20);
    }
    ~Balancer()
    {
        // HAProxy gets three seconds to end by itself before it is killed. The wait after that
        // lets it be gone before the members, and with them its folder, are destroyed.
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    bool Up() { return Accepts(port_); }
    std::string Output() { return process_.readAll().toStdString(); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    std::uint16_t port_;
};

// One call and a check of its answer: the branch asked for, and no other.
enum class Outcome { Right, Wrong, Failed };

// Tells a lost call from a bad answer: a pf::Exception is Failed, while a refusal, a row count
// other than one or another branch's row is Wrong.
Outcome LookUp(pf::TSocketConnection& c, int branch)
{
    char code[8];
    // Branch codes have four digits with leading zeros, so 7 is asked for and compared as "0007".
    std::snprintf(code, sizeof code, "%04d", branch);
    try {
        const pf::Variant reply = c.AppServer().Call("getVd_Filial", {pf::Variant(std::string(code))});
        const auto& parts = reply.asArray();
        if (parts.size() != 2 || !parts[0].asBool()) return Outcome::Wrong;
        const pf::DataPacket packet = pf::DataPacket::Of(parts[1].asBytes());
        const int col = packet.FieldIndex("CDFILIAL");
        // The order matters: the row count and the column are checked before Text reads row 0, and
        // a negative col never reaches the cast.
        if (packet.RowCount() != 1 || col < 0 || packet.Text(0, static_cast<size_t>(col)) != code) return Outcome::Wrong;
        return Outcome::Right;
    } catch (const pf::Exception&) {
        return Outcome::Failed;
    }
}

TEST(Balancer, ClientsGoOnThroughTheOtherServerWhenOneDies)
{
    if (QStandardPaths::findExecutable(QStringLiteral("haproxy")).isEmpty()) GTEST_SKIP() << "haproxy is not installed";
    ServerProcess first, second;
    // Both servers must be running first, because their ports go into the balancer's
    // configuration.
    first.Start();
    second.Start();
    const std::uint16_t front = FreePort();
    Balancer balancer(front, {first.Port(), second.Port()});
    ASSERT_TRUE(balancer.Up()) << balancer.Output();

    constexpr int kClients = 8;
    std::vector<std::unique_ptr<pf::TSocketConnection>> clients;
    for (int i = 0; i < kClients; ++i) {
        auto c = std::make_unique<pf::TSocketConnection>();
        c->SetServerName("DGX51200.rdmDevolucao");
        c->SetHost("127.0.0.1");
        c->SetPort(front);
        c->SetCallTimeoutMs(3000);
        c->Open();
        clients.push_back(std::move(c));
    }

    // Each client asks for a branch from 1 to 12 that changes with the round: client 7 in round 9
    // asks for 1 + 16 % 12 = 5. Within a round the eight clients ask for different branches, so a
    // reply that reached the wrong client would count as Wrong.
    auto round = [&](int r, int& wrong, std::vector<int>& failed) {
        for (int i = 0; i < kClients; ++i) {
            switch (LookUp(*clients[i], 1 + (r + i) % 12)) {
            case Outcome::Right: break;
            case Outcome::Wrong: ++wrong; break;
            case Outcome::Failed: ++failed[i]; break;
            }
        }
    };

    int wrong = 0;
    // Failures are counted per client because the limit is per client; a total could hide one
    // client failing repeatedly.
    std::vector<int> failedBefore(kClients), failedAfter(kClients), failedLate(kClients);
    for (int r = 0; r < 10; ++r) round(r, wrong, failedBefore);
    // Both servers have clients, so the kill takes connections away for real.
    EXPECT_NE(first.Log().find("appserver: open "), std::string::npos) << first.Log();
    EXPECT_NE(second.Log().find("appserver: open "), std::string::npos) << second.Log();
    // The calls run one after another, so the kill falls between two rounds and a client of this
    // server meets the loss at its next call.
    first.Kill();
    for (int r = 0; r < 10; ++r) round(r, wrong, failedAfter);
    // By now each client has made ten calls since the kill, so these rounds allow no failure at
    // all.
    for (int r = 0; r < 10; ++r) round(r, wrong, failedLate);

    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(failedBefore[i], 0) << "client " << i;
        // The call under way when its server died may fail, once; never more.
        EXPECT_LE(failedAfter[i], 1) << "client " << i;
        EXPECT_EQ(failedLate[i], 0) << "client " << i;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt's process and socket classes expect an application object, so it is made before the tests
    // run and outlives them.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

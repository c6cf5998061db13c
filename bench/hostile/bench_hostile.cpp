// A good client's call times against one real server on an address other machines reach, with
// no attack and then under each of three: 1,000 silent TLS peers without a token, 64 peers with
// a token sending unfinished 60 MiB requests, 30 peers with a token asking again and again for
// the 100,000-client list and never reading it. Prints the 99th percentile of each phase against
// the one without attack measured first, against a quiet window measured just before that
// attack, and against the median of all those quiet windows, which the verdict uses: the machine
// is shared, its load drifts over a run, and one window alone may catch a lull or a burst of other
// work (a 0.47 ms window among others of 1.0 to 1.1 ms was seen). The server's peak anonymous
// resident memory against its budget, and whether it is still running. The attackers stand for
// other machines, but run on this one: their threads run at the idle priority, taking only
// cores nobody else wants. At the normal one, a peer's loopback write woke the server's worker
// on the peer's own core, where it waited up to 5 ms for the peer's TLS work, which no remote
// attacker can do to the server. After each attack the good client is timed once more beside
// busy threads (at the same priority) taking as many cores as the attack took (server and peers
// together), so that what the attack costs beyond its CPU shows apart.
// bench/hostile/run starts the server.
#include "ClientQuery.h"
#include "LoadStats.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/Wire.h"
#include "midtier/TSocketConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include <signal.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string host;
    int port = 0;
    std::string caFile;
    std::string token;
    long pid = 0;
    int budgetMib = 512;
    int seconds = 10;
    int silentPeers = 1000;
    int framePeers = 64;
    int pipelinePeers = 30;
};

std::string Arg(int argc, char** argv, const char* name, const char* fallback = nullptr)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return argv[i + 1];
    if (fallback) return fallback;
    throw std::runtime_error(std::string("bench_hostile: ") + name + " is missing (see --help)");
}

long RssAnonKiB(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

bool Alive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

// User and system CPU time of a process so far (pid 0: this one).
double CpuSeconds(long pid)
{
    std::ifstream stat(pid ? "/proc/" + std::to_string(pid) + "/stat" : std::string("/proc/self/stat"));
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which may hold spaces, in parentheses.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

QSslConfiguration TlsConfig(const Options& o)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(o.caFile)));
    return config;
}

// The calling thread runs only on cores nothing else wants, as a peer on another machine would.
void AsIfElsewhere()
{
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

// Silent TLS peers, each from an address of its own (127.1.x.y), that finish the handshake and
// then say nothing; one the server closes comes back at once. One thread, one event loop.
class SilentCrowd : public QObject {
public:
    SilentCrowd(const Options& o, int size) : options_(o), size_(size) {}
    void Start()
    {
        AsIfElsewhere();
        for (int i = 0; i < size_; ++i) Connect(i);
    }
    std::atomic<long> reconnects{0};

private:
    void Connect(int i)
    {
        auto* s = new QSslSocket(this);
        s->setSslConfiguration(TlsConfig(options_));
        s->setPeerVerifyName(QString::fromStdString(options_.host));
        s->bind(QHostAddress(QStringLiteral("127.1.%1.%2").arg(i / 250).arg(i % 250 + 1)), 0);
        // Closed, refused or reset: the peer comes back once, whichever signal says it first.
        auto gone = std::make_shared<bool>(false);
        const auto back = [this, s, i, gone] {
            if (*gone) return;
            *gone = true;
            s->deleteLater();
            ++reconnects;
            QTimer::singleShot(20, this, [this, i] { Connect(i); });
        };
        connect(s, &QAbstractSocket::disconnected, this, back);
        connect(s, &QAbstractSocket::errorOccurred, this, [s, back](QAbstractSocket::SocketError) {
            if (s->state() == QAbstractSocket::UnconnectedState) back();
        });
        s->connectToHostEncrypted(QString::fromStdString(options_.host), static_cast<quint16>(options_.port));
    }
    Options options_;
    int size_;
};

// A peer with a token on a blocking TLS socket of its own thread; comes back when closed.
class TokenPeer {
public:
    explicit TokenPeer(const Options& o) : options_(o) {}
    // Opens; false when the server would not (then try later).
    bool Open(QSslSocket& s)
    {
        s.setSslConfiguration(TlsConfig(options_));
        s.setPeerVerifyName(QString::fromStdString(options_.host));
        s.connectToHostEncrypted(QString::fromStdString(options_.host), static_cast<quint16>(options_.port));
        if (!s.waitForEncrypted(10000)) return false;
        const std::string open = bench::OpenFrame(options_.token);
        s.write(open.data(), static_cast<qint64>(open.size()));
        if (!s.waitForBytesWritten(5000)) return false;
        while (s.bytesAvailable() < 4)
            if (!s.waitForReadyRead(5000)) return false;
        s.readAll();
        return true;
    }
    // Writes all of bytes unless the server stops reading for good or stop comes; at most
    // bytesPerSecond when given.
    static bool WriteAll(QSslSocket& s, const std::string& bytes, const std::atomic<bool>& stop,
                         double bytesPerSecond = 0)
    {
        constexpr std::size_t kStep = 256 * 1024;
        const auto begun = Clock::now();
        for (std::size_t at = 0; at < bytes.size() && !stop; at += kStep) {
            if (bytesPerSecond > 0)
                std::this_thread::sleep_until(begun + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(at / bytesPerSecond)));
            s.write(bytes.data() + at, static_cast<qint64>(std::min(kStep, bytes.size() - at)));
            while (s.bytesToWrite() > 0 && !stop) {
                if (s.state() != QAbstractSocket::ConnectedState) return false;
                s.waitForBytesWritten(200);
            }
        }
        return s.state() == QAbstractSocket::ConnectedState;
    }
    // Until the server closes the connection. A peer whose read buffer is full sleeps: Qt's
    // wait returns at once then, and 30 such peers spinning on it took 12 of the machine's 15
    // cores away from the server and the good client, which measured this program, not the
    // server. The server sees the same peer either way: one that reads nothing.
    static void Hold(QSslSocket& s, const std::atomic<bool>& stop)
    {
        while (!stop && s.state() == QAbstractSocket::ConnectedState) {
            if (s.readBufferSize() > 0 && s.bytesAvailable() >= s.readBufferSize()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                s.waitForReadyRead(0);  // lets the socket notice a close
                continue;
            }
            s.waitForReadyRead(200);
            if (s.bytesAvailable() > (64 << 20)) s.readAll();  // never happens to a peer that reads nothing
        }
    }

private:
    Options options_;
};

std::string Prefix(std::uint32_t n)
{
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

struct Attack {
    std::atomic<bool> stop{false};
    std::atomic<long> opened{0};
    std::vector<std::thread> threads;
    std::unique_ptr<QThread> loop;
    ~Attack() { End(); }
    void End()
    {
        stop = true;
        for (auto& t : threads) t.join();
        threads.clear();
        if (loop) {
            loop->quit();
            loop->wait();
            loop.reset();
        }
    }
};

void UnfinishedFrames(const Options& o, Attack& a)
{
    static const std::string frame = Prefix(60u << 20) + std::string((60u << 20) - 4096, '\x90');
    for (int i = 0; i < o.framePeers; ++i)
        a.threads.emplace_back([&o, &a] {
            AsIfElsewhere();
            TokenPeer peer(o);
            while (!a.stop) {
                QSslSocket s;
                if (peer.Open(s)) {
                    ++a.opened;
                    // As fast as a 10 Gbit/s link carries the 64 together (16 MiB/s each): on one
                    // machine, peers writing flat out would measure the machine's cores, not the server.
                    if (TokenPeer::WriteAll(s, frame, a.stop, 16.0 * 1024 * 1024)) TokenPeer::Hold(s, a.stop);
                }
                for (int w = 0; w < 5 && !a.stop; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
}

void UnreadLists(const Options& o, Attack& a)
{
    static const std::string burst = [] {
        const std::string one = pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"GetCliePesq", {}}));
        std::string all;
        for (int i = 0; i < 2000; ++i) all += one;
        return all;
    }();
    for (int i = 0; i < o.pipelinePeers; ++i)
        a.threads.emplace_back([&o, &a] {
            AsIfElsewhere();
            TokenPeer peer(o);
            while (!a.stop) {
                QSslSocket s;
                s.setReadBufferSize(64 * 1024);  // reads nothing beyond what fits here
                if (peer.Open(s)) {
                    ++a.opened;
                    if (TokenPeer::WriteAll(s, burst, a.stop)) TokenPeer::Hold(s, a.stop);
                }
                for (int w = 0; w < 5 && !a.stop; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
}

void SilentPeers(const Options& o, Attack& a, std::atomic<long>*& reconnects)
{
    a.loop = std::make_unique<QThread>();
    auto* crowd = new SilentCrowd(o, o.silentPeers);
    crowd->moveToThread(a.loop.get());
    QObject::connect(a.loop.get(), &QThread::finished, crowd, &QObject::deleteLater);
    a.loop->start();
    reconnects = &crowd->reconnects;
    QMetaObject::invokeMethod(crowd, [crowd] { crowd->Start(); }, Qt::QueuedConnection);
}

// Busy threads taking cores (a fraction of a core too) for as long as the attack lives: each
// spins for its share of every 10 ms and sleeps the rest.
void CpuHog(double cores, Attack& a)
{
    const int threads = static_cast<int>(std::ceil(cores));
    const auto period = std::chrono::milliseconds(10);
    for (int i = 0; i < threads; ++i)
        a.threads.emplace_back([&a, busy = std::chrono::duration_cast<Clock::duration>(period * (cores / threads)),
                                period] {
            AsIfElsewhere();
            while (!a.stop) {
                const auto start = Clock::now();
                while (Clock::now() - start < busy) {
                }
                std::this_thread::sleep_until(start + period);
            }
        });
}

struct Phase {
    std::string name;
    std::vector<double> ms;
    long failed = 0;
    long peakAnonKiB = 0;
    bool alive = true;
    double cores = 0;  // the server's and this program's together, while timed
    std::string note;
};

// The good client: a screen's connection, kept open, calling the branch lookup over and over.
void Measure(const Options& o, pf::TSocketConnection& good, Phase& p)
{
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done) {
            p.peakAnonKiB = std::max(p.peakAnonKiB, RssAnonKiB(o.pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const double cpuBefore = CpuSeconds(o.pid) + CpuSeconds(0);
    const auto begun = Clock::now();
    const auto end = begun + std::chrono::seconds(o.seconds);
    int i = 0;
    while (Clock::now() < end && Alive(o.pid)) {
        char code[8];
        std::snprintf(code, sizeof code, "%04d", 1 + i++ % 12);
        const auto t0 = Clock::now();
        try {
            good.AppServer().Call("getVd_Filial", {pf::Variant(std::string(code))});
            p.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        } catch (const pf::Exception& e) {
            if (p.failed++ == 0) p.note = pf::toUtf8(e.message());
        }
    }
    p.cores = (CpuSeconds(o.pid) + CpuSeconds(0) - cpuBefore) /
              std::chrono::duration<double>(Clock::now() - begun).count();
    done = true;
    sampler.join();
    p.alive = Alive(o.pid);
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::puts("bench_hostile --host H --port P --ca-file CA --token T --server-pid PID [--budget-mib 512]\n"
                      "             [--seconds 10] [--silent 1000] [--frames 64] [--pipelines 30]\n"
                      "A good TLS client's call times with no attack, then under silent TLS peers without a\n"
                      "token, peers sending unfinished 60 MiB requests, and peers asking for the 100,000-client\n"
                      "list without reading it; the server's peak RssAnon against its budget + 64 MiB.\n"
                      "A count of 0 leaves that attack out.\n"
                      "bench/hostile/run seeds and starts the server and runs this.");
            return 0;
        }
    QCoreApplication app(argc, argv);
    Options o;
    try {
        o.host = Arg(argc, argv, "--host");
        o.port = std::stoi(Arg(argc, argv, "--port"));
        o.caFile = Arg(argc, argv, "--ca-file");
        o.token = Arg(argc, argv, "--token");
        o.pid = std::stol(Arg(argc, argv, "--server-pid"));
        o.budgetMib = std::stoi(Arg(argc, argv, "--budget-mib", "512"));
        o.seconds = std::stoi(Arg(argc, argv, "--seconds", "10"));
        o.silentPeers = std::stoi(Arg(argc, argv, "--silent", "1000"));
        o.framePeers = std::stoi(Arg(argc, argv, "--frames", "64"));
        o.pipelinePeers = std::stoi(Arg(argc, argv, "--pipelines", "30"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    pf::TSocketConnection good;
    good.SetServerName(bench::kServerName);
    good.SetHost(o.host);
    good.SetPort(o.port);
    good.SetCallTimeoutMs(15000);
    good.SetSecurity({true, o.caFile, o.token});
    try {
        good.Open();
    } catch (const pf::Exception& e) {
        std::fprintf(stderr, "bench_hostile: the good client cannot open: %s\n", pf::toUtf8(e.message()).c_str());
        return 1;
    }

    std::vector<Phase> phases;
    const auto run = [&](const std::string& name, auto start, int warmUpS = 3) {
        Attack attack;
        std::atomic<long>* reconnects = nullptr;
        start(attack, reconnects);
        std::this_thread::sleep_for(std::chrono::seconds(warmUpS));  // the attack in full swing first
        Phase p;
        p.name = name;
        Measure(o, good, p);
        if (reconnects) p.note += (p.note.empty() ? "" : "; ") + std::to_string(reconnects->load()) + " silent peers closed and back";
        if (attack.opened) p.note += (p.note.empty() ? "" : "; ") + std::to_string(attack.opened.load()) + " attacking connections opened";
        attack.End();
        std::fprintf(stderr, "  %s done\n", name.c_str());
        phases.push_back(std::move(p));
        std::this_thread::sleep_for(std::chrono::seconds(2));
    };
    const auto quiet = [](Attack&, std::atomic<long>*&) {};
    run("no attack", quiet);
    // Each attack: a quiet window just before it, the attack, then busy threads of its CPU.
    const auto attack = [&](int peers, const std::string& name, auto start) {
        if (peers == 0) return;  // --silent 0 and the like leave that attack out
        run("  no attack, just before", quiet, 0);
        run(name, start);
        const double cores = std::max(0.0, phases.back().cores - phases[phases.size() - 2].cores);
        char hog[96];
        std::snprintf(hog, sizeof hog, "  no attack, %.1f busy cores instead", cores);
        run(hog, [&](Attack& a, std::atomic<long>*&) { CpuHog(cores, a); }, 1);
    };
    attack(o.silentPeers, std::to_string(o.silentPeers) + " silent TLS peers, no token",
           [&](Attack& a, std::atomic<long>*& r) { SilentPeers(o, a, r); });
    attack(o.framePeers, std::to_string(o.framePeers) + " peers, unfinished 60 MiB requests",
           [&](Attack& a, std::atomic<long>*&) { UnfinishedFrames(o, a); });
    attack(o.pipelinePeers, std::to_string(o.pipelinePeers) + " peers, unread 100,000-client lists",
           [&](Attack& a, std::atomic<long>*&) { UnreadLists(o, a); });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long afterKiB = RssAnonKiB(o.pid);

    const auto p99Of = [](const Phase& p) { return load::Percentile(p.ms, 0.99); };
    const double base = p99Of(phases[0]);
    // The quiet windows: the first phase and the one before each attack (every third from the second).
    std::vector<double> quietP99s{base};
    for (std::size_t i = 1; i < phases.size(); i += 3) quietP99s.push_back(p99Of(phases[i]));
    std::sort(quietP99s.begin(), quietP99s.end());
    const std::size_t n = quietP99s.size();
    const double quietMedian = n % 2 ? quietP99s[n / 2] : (quietP99s[n / 2 - 1] + quietP99s[n / 2]) / 2;
    const long limitMib = o.budgetMib + 64;
    std::printf("%-42s %7s %8s %8s %9s %9s %9s %9s %6s %7s %12s %6s\n", "phase", "calls", "p50 ms", "p99 ms",
                "/quiet", "/first", "/before", "/cpu", "cores", "failed", "RssAnon MiB", "alive");
    bool met = true;
    bool metFirst = true;
    bool metBefore = true;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const Phase& p = phases[i];
        const double p99 = p99Of(p);
        const long anonMib = p.peakAnonKiB / 1024;
        // An attack stands between its quiet window and its busy cores.
        const bool isAttack = i % 3 == 2;
        const double before = isAttack ? p99Of(phases[i - 1]) : 0;
        const double cpu = isAttack && i + 1 < phases.size() ? p99Of(phases[i + 1]) : 0;
        const auto ratio = [](double a, double b) {
            char text[16];
            if (b > 0) std::snprintf(text, sizeof text, "%.2fx", a / b);
            else std::snprintf(text, sizeof text, "-");
            return std::string(text);
        };
        std::printf("%-42s %7zu %8.2f %8.2f %9s %9s %9s %9s %6.1f %7ld %12ld %6s\n", p.name.c_str(), p.ms.size(),
                    load::Percentile(p.ms, 0.5), p99, ratio(p99, quietMedian).c_str(), ratio(p99, base).c_str(),
                    ratio(p99, before).c_str(),
                    ratio(p99, cpu).c_str(), p.cores, p.failed, anonMib, p.alive ? "yes" : "NO");
        if (!p.note.empty()) std::printf("    %s\n", p.note.c_str());
        met = met && p.alive && p.failed == 0 && anonMib <= limitMib && (!isAttack || p99 <= 5 * quietMedian);
        metFirst = metFirst && (!isAttack || p99 <= 5 * base);
        metBefore = metBefore && (!isAttack || p99 <= 5 * before);
    }
    std::printf("RssAnon 3 s after the last attack: %ld MiB; targets: p99 <= 5x the median no-attack p99 (%.2f ms), "
                "RssAnon <= %ld MiB (budget %d + 64), no failed call, no exit: %s (p99 <= 5x the first no-attack "
                "p99: %s; <= 5x the one just before: %s)\n",
                afterKiB / 1024, quietMedian, limitMib, o.budgetMib, met ? "met" : "NOT met",
                metFirst ? "held" : "did not hold", metBefore ? "held" : "did not hold");
    std::printf("/quiet: against the median p99 of the no-attack windows (the first and each one just before an "
                "attack); /first, /before: against the no-attack p99 measured first and just before; /cpu: against the p99 "
                "beside busy threads taking the attack's extra cores; cores: the server's and the peers' CPU\n");
    return met ? 0 : 3;
}

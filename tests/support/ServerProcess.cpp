/*
 * Runs the application server as a child process in a temporary folder and learns its address from
 * the line it prints. Start and Restart both go through Launch, which spawns the program with
 * standard output on a pipe and standard error in a log file, then blocks until a whole line has
 * arrived. Launch sets pid_ and stdout_, and Reap clears both however the process ended. Restart
 * needs an earlier launch that succeeded, because it reuses the port read then.
 */
#include "ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace dgx::test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);

// The result is the child's whole environment, since posix_spawn passes it in place of the
// parent's. Values given through SetEnvironment are appended last.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra,
                                          const std::string& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // rfind with position 0 matches at the start only: DGX_APPSERVER_X=1 is dropped,
        // MY_DGX_APPSERVER_X=1 is kept.
        const std::string entry = *e;
        // The test's own settings only: none of the user's server settings or XDG folders.
        if (entry.rfind("DGX_APPSERVER_", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
            entry.rfind("XDG_DATA_HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    env.push_back("XDG_DATA_HOME=" + folder + "/data");
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

// The pointers lead into the given strings, so that vector must outlive the result and stay
// unchanged meanwhile. The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ServerProcess::ServerProcess()
{
    if (!folder_.isValid()) throw std::runtime_error("ServerProcess: no temporary folder");
    std::ofstream{SettingsFile()};  // empty: every setting at its default
}

ServerProcess::~ServerProcess() { Stop(); }

void ServerProcess::AddArguments(std::vector<std::string> arguments)
{
    arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
}

void ServerProcess::SetEnvironment(const std::string& name, const std::string& value)
{
    environment_.emplace_back(name, value);
}

std::string ServerProcess::Folder() const { return folder_.path().toStdString(); }
std::string ServerProcess::DatabasePath() const { return Folder() + "/appserver.db"; }
std::string ServerProcess::SettingsFile() const { return Folder() + "/appserver.ini"; }

std::string ServerProcess::Log() const
{
    std::ifstream file(Folder() + "/appserver.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ServerProcess::Executable(const std::string& name)
{
    const char* dir = std::getenv("DGX_TEST_BIN_DIR");
    if (dir && *dir) return std::string(dir) + "/" + name;
    // Test programs are built into the same folder as the executables they start.
    char self[4096];
    // readlink writes no terminating zero, so the string is built from the length it returns.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw std::runtime_error("DGX_TEST_BIN_DIR is not set and the test's own folder is unknown");
    std::string path(self, static_cast<std::size_t>(n));
    // The + 1 keeps the slash: /build/bin/some_test and the name appserver give
    // /build/bin/appserver.
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Port 0 lets the system pick a free port; Launch reads the real one from the server's line.
void ServerProcess::Start() { Launch(0); }

void ServerProcess::Restart()
{
    if (port_ == 0) throw std::runtime_error("ServerProcess::Restart before Start");
    Stop();
    Launch(port_);
}

void ServerProcess::Launch(std::uint16_t port)
{
    if (Running()) throw std::runtime_error("ServerProcess: already running");
    std::vector<std::string> args = {Executable("appserver"), "--config", SettingsFile(),
                                     "--sqlite-path", DatabasePath(), "--port", std::to_string(port)};
    args.insert(args.end(), arguments_.begin(), arguments_.end());
    std::vector<std::string> env = ChildEnvironment(environment_, Folder());

    int pipeFds[2];
    // O_CLOEXEC keeps the two original descriptors out of the child. The copy that dup2 puts on
    // its standard output does not carry the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("ServerProcess: pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const std::string log = Folder() + "/appserver.log";
    // O_APPEND keeps what earlier runs wrote, so after a Restart Log() still begins with the first
    // run.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    auto argv = Pointers(args);
    auto envp = Pointers(env);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end: read reports end of file only when no writer is
    // left, and without this a server that dies early would be noticed only at the deadline.
    close(pipeFds[1]);
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("ServerProcess: cannot start " + args[0] + ": " + std::strerror(rc));
    }
    // Set before the wait below, because Kill and Reap work on these members when the wait fails.
    pid_ = pid;
    stdout_ = pipeFds[0];

    // The server prints one line once it accepts connections.
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (out.find('\n') == std::string::npos) {
        // The time left is worked out anew on each round, so output arriving in pieces does not
        // extend the 30 seconds.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{stdout_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            Kill();
            throw std::runtime_error("appserver did not start listening within 30 s; its log:\n" + Log());
        }
        char buffer[256];
        const ssize_t n = read(stdout_, buffer, sizeof buffer);
        // End of file before a newline is taken as the server having ended, so it is collected
        // without a signal.
        if (n <= 0) {
            Reap();
            throw std::runtime_error("appserver ended before listening; its log:\n" + Log());
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string prefix = "listening on ";
    // For "listening on localhost:40123" the prefix is 13 characters and the last colon is at 22,
    // so the host is the 9 characters between them and the port 40123. stoi stops at the newline.
    const auto colon = out.rfind(':');
    if (out.rfind(prefix, 0) != 0 || colon == std::string::npos) {
        Kill();
        throw std::runtime_error("appserver printed an unexpected line: " + out);
    }
    host_ = out.substr(prefix.size(), colon - prefix.size());
    port_ = static_cast<std::uint16_t>(std::stoi(out.substr(colon + 1)));
}

void ServerProcess::Kill()
{
    // Without this check kill could be given -1, which signals every process the user is allowed
    // to signal.
    if (!Running()) return;
    kill(pid_, SIGKILL);
    Reap();
}

void ServerProcess::Stop()
{
    if (!Running()) return;
    kill(pid_, SIGTERM);
    // 100 tries 50 ms apart give the server about 5 seconds to end by itself before Kill.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // waitpid has already collected the process, so pid_ is cleared first and Reap only
            // closes the pipe.
            pid_ = -1;
            Reap();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Kill();
}

int ServerProcess::SignalAndWait(int signal, std::chrono::milliseconds within)
{
    if (!Running()) throw std::runtime_error("ServerProcess::SignalAndWait: the server is not running");
    kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            Reap();
            // An exit code of 3 gives 3; a server ended by SIGTERM itself has no exit code and
            // gives -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    return -1;
}

// Collects the child so that no zombie remains, trying again when a signal interrupts the wait,
// and closes the pipe. With both members at -1 a further call does nothing.
void ServerProcess::Reap()
{
    if (pid_ > 0) {
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    if (stdout_ >= 0) close(stdout_);
    stdout_ = -1;
}

}  // namespace dgx::test

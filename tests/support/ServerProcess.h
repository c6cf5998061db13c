#pragma once
#include <QTemporaryDir>

#include <chrono>

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace dgx::test {

// The real application server as a child process, for tests that talk to it over loopback.
//
//   dgx::test::ServerProcess server;   // nothing runs yet
//   server.Start();                    // fresh SQLite database, a free port; throws on failure
//   connect to server.Host() / server.Port() ...
//   server.Kill();                     // a dead server: connections are refused
//   server.Restart();                  // the same port and database again
//                                      // the destructor stops it
//
// The executable is taken from $DGX_TEST_BIN_DIR, else from the test program's own folder. Each
// instance has a temporary folder of its own holding the database, an empty settings file
// and the server's log (its standard error), so nothing of the user's setup leaks in.
class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Extra command-line arguments and environment variables for the next starts.
    void AddArguments(std::vector<std::string> arguments);
    void SetEnvironment(const std::string& name, const std::string& value);

    // Starts the server on a free port and waits (up to 30 s) for it to listen. Throws
    // std::runtime_error with the server's log when it does not come up.
    void Start();
    // Starts it again on the port it had, with the same database.
    void Restart();
    // SIGKILL, as a crash would: no goodbye on any connection.
    void Kill();
    // SIGTERM, then SIGKILL if it lingers.
    void Stop();
    // Sends the signal and waits for the server to end: its exit status, or -1 when it was
    // still running after `within` (then it is killed) or was ended by a signal. Signal 0 only
    // waits.
    int SignalAndWait(int signal, std::chrono::milliseconds within);
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    const std::string& Host() const { return host_; }
    std::uint16_t Port() const { return port_; }
    std::string DatabasePath() const;
    // The settings file the server reads (empty at first); write to it before Start().
    std::string SettingsFile() const;
    std::string Folder() const;
    // What the server has written to standard error so far.
    std::string Log() const;

    // The path of an executable of the build, e.g. Executable("appserver").
    static std::string Executable(const std::string& name);

private:
    void Launch(std::uint16_t port);
    void Reap();

    QTemporaryDir folder_;
    std::vector<std::string> arguments_;
    std::vector<std::pair<std::string, std::string>> environment_;
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string host_;
    std::uint16_t port_ = 0;
};

}  // namespace dgx::test

/*
 * Watches and steers a running server from outside, through Linux's /proc and signals. The other
 * functions reach the process through ServerPid, which searches /proc afresh on each call, so no
 * process id is kept between calls. A server that is not running therefore ends in a
 * std::runtime_error, not in a made-up figure.
 */
#include "ServerControl.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace faults {
namespace {

std::string CommandLine(const std::string& pid)
{
    // A process may have gone since /proc was listed: the file then does not open, and the empty
    // text matches nothing.
    std::ifstream file("/proc/" + pid + "/cmdline");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

long StatusKiB(const dgx::test::ServerProcess& server, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(ServerPid(server)) + "/status");
    // The colon keeps a key from matching a longer one. std::stol skips the blanks and stops at
    // the unit: "VmRSS:   5120 kB" gives 5120.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    throw std::runtime_error("no " + key + " in the server's /proc status");
}

void Signal(const dgx::test::ServerProcess& server, int signal)
{
    if (kill(ServerPid(server), signal) != 0) throw std::runtime_error("cannot signal the server");
}

}  // namespace

pid_t ServerPid(const dgx::test::ServerProcess& server)
{
    if (!server.Running()) throw std::runtime_error("the server does not run");
    // The arguments are separated by NULs; the settings file is one of them, whole.
    const std::string argument = std::string(1, '\0') + server.SettingsFile() + '\0';
    DIR* proc = opendir("/proc");
    if (!proc) throw std::runtime_error("cannot read /proc");
    pid_t found = -1;
    while (dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // With a NUL on both sides only a whole argument matches, not a longer path that contains
        // this one.
        if (CommandLine(name).find(argument) != std::string::npos) {
            found = static_cast<pid_t>(std::stol(name));
            break;
        }
    }
    closedir(proc);
    if (found < 0) throw std::runtime_error("no process reads " + server.SettingsFile());
    return found;
}

// The stop takes effect a moment after the signal is sent: wait until the kernel says the
// process stands still, or a call sent meanwhile may still be answered.
void Pause(const dgx::test::ServerProcess& server)
{
    const pid_t pid = ServerPid(server);
    Signal(server, SIGSTOP);
    for (int i = 0; i < 500; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command name, which stands in parentheses.
        const auto close = line.rfind(')');
        // The last parenthesis counts because the name may hold some itself. In "42 (a) b) T 1" it
        // is the one after b, and the state stands two places on.
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') return;
        usleep(2000);
    }
    throw std::runtime_error("the server did not stop");
}
void Resume(const dgx::test::ServerProcess& server) { Signal(server, SIGCONT); }

int OpenDescriptors(const dgx::test::ServerProcess& server)
{
    DIR* fds = opendir(("/proc/" + std::to_string(ServerPid(server)) + "/fd").c_str());
    if (!fds) throw std::runtime_error("cannot read the server's open files");
    int n = 0;
    // This is the server's own fd directory, so the descriptor opendir takes here is not counted.
    while (dirent* entry = readdir(fds))
        if (entry->d_name[0] != '.') ++n;
    closedir(fds);
    return n;
}

int SettledDescriptors(const dgx::test::ServerProcess& server)
{
    int last = OpenDescriptors(server);
    // A change starts the count again: after a first 9, the readings 9, 12, 12 make same 1, 0, 1.
    // When the tries run out, the last reading is returned without an error.
    for (int same = 0, tries = 0; same < 10 && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int now = OpenDescriptors(server);
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

long ResidentKiB(const dgx::test::ServerProcess& server) { return StatusKiB(server, "VmRSS"); }
long PeakResidentKiB(const dgx::test::ServerProcess& server) { return StatusKiB(server, "VmHWM"); }

}  // namespace faults

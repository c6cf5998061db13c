/*
 * Runs another program to its end and gives back its exit code with all it wrote. Both output
 * streams go to temporary files instead of pipes, so a child that prints a lot cannot stall on a
 * full pipe while the parent sits in waitpid.
 */
#include "RunProgram.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string TempFile()
{
    char name[] = "/tmp/appserver-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
}

std::string Slurp(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // Reading also removes the file, so a path can be slurped only once.
    unlink(path.c_str());
    return text.str();
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment)
{
    std::vector<std::string> env;
    // Inherited DGX_APPSERVER_ variables are dropped, so the child sees only those the caller
    // passes.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DGX_APPSERVER_", 0) != 0) env.push_back(*e);
    for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv, envp;
    // These pointers refer into argStrings and env, which must not grow from here on.
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string out = TempFile(), err = TempFile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_TRUNC, 0);
    ProgramRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, like one that never started.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

/*
 * Checks how the client's settings are resolved: an environment variable wins over the user's
 * file, that over the system file, and that over a built-in default, separately for each key. The
 * fixture points the XDG folders into a temporary directory and clears the variables, so the
 * settings of the machine running the tests do not reach them. Tests then write ini files or set
 * variables and call the getters, which read afresh at each call. The rest covers refused values
 * and the warnings about entries in a file that no setting uses.
 */
#include "utils/ClientSettings.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Cleared before and after each test; a variable missing from this list could carry a value from
// the shell or from one test into the next.
const char* const kVariables[] = {"DGX_PROCESS_BRANCH", "DGX_SERVER_HOST", "DGX_SERVER_PORT",
                                  "DGX_CALL_TIMEOUT_MS", "DGX_MAX_FRAME_BYTES", "DGX_REPORT_DIR"};

// A user folder and a system folder of their own for each test, and no variable set.
class ClientSettingsTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so these changes outlast the test until
    // TearDown undoes them.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const char* v : kVariables) unsetenv(v);
        setenv("XDG_CONFIG_HOME", userDir().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", systemDir().c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* v : kVariables) unsetenv(v);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CONFIG_DIRS");
    }
    std::string userDir() const { return dir_.filePath("user").toStdString(); }
    std::string systemDir() const { return dir_.filePath("system").toStdString(); }
    std::string userFile() const { return userDir() + "/dgx51200/client.ini"; }
    std::string systemFile() const { return systemDir() + "/dgx51200/client.ini"; }

    // Creates the folders on the way and replaces what the file held. section('/', 0, -2) drops
    // the last part of the path: "/a/dgx51200/client.ini" gives "/a/dgx51200". The file closes as
    // f goes out of scope, so the content is on disk when the caller reads the settings.
    static void write(const std::string& path, const char* content)
    {
        QDir().mkpath(QString::fromStdString(path).section('/', 0, -2));
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // Deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(ClientSettingsTest, DefaultsMatchTheDemoServer)
{
    EXPECT_EQ(pf::FiliProc(), "0001");
    EXPECT_EQ(pf::WebURL(), "127.0.0.1");
    EXPECT_EQ(pf::WebPort(), 47512);
    EXPECT_EQ(pf::settings::CallTimeoutMs(), 15000);
    EXPECT_EQ(pf::settings::MaxFrameBytes(), 64u * 1024u * 1024u);
    // Just this part of the path is compared, because what precedes it depends on the environment.
    EXPECT_NE(pf::settings::ReportDir().find("dgx51200/reports"), std::string::npos);
}

TEST_F(ClientSettingsTest, FilesAreConsultedUserFirst)
{
    // Both paths are listed although neither file exists yet.
    const auto files = pf::settings::SettingsFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], userFile());
    EXPECT_EQ(files[1], systemFile());
}

TEST_F(ClientSettingsTest, VariableOverFileOverSystemFileOverDefault)
{
    struct Case {
        const char* system;
        const char* user;
        const char* env;  // DGX_SERVER_HOST and DGX_SERVER_PORT as "host:port", or nullptr
        std::string host;
        int port;
    };
    // The third and fourth cases show that the files merge key by key: a user file with just a
    // host still takes port 1000 from the system file, and one with just a port keeps sys.local.
    // In the last case "port=" is empty and counts as not set, so the default 47512 applies.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "127.0.0.1", 47512},
        {"[server]\nhost=sys.local\nport=1000\n", nullptr, nullptr, "sys.local", 1000},
        {"[server]\nhost=sys.local\nport=1000\n", "[server]\nhost=user.local\n", nullptr, "user.local", 1000},
        {"[server]\nhost=sys.local\nport=1000\n", "[server]\nport=2000\n", nullptr, "sys.local", 2000},
        {"[server]\nhost=sys.local\nport=1000\n", "[server]\nhost=user.local\nport=2000\n", "env.local:3000",
         "env.local", 3000},
        {nullptr, nullptr, "env.local:3000", "env.local", 3000},
        {nullptr, "[server]\nhost=user.local\nport=\n", nullptr, "user.local", 47512},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder per case: the files of one case never leak into the next.
        const std::string base = dir_.filePath(QString::number(n++)).toStdString();
        // Replaces the folders from SetUp, so userFile() and systemFile() do not name this case's
        // files.
        setenv("XDG_CONFIG_HOME", (base + "/user").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (base + "/system").c_str(), 1);
        if (c.system) write(base + "/system/dgx51200/client.ini", c.system);
        if (c.user) write(base + "/user/dgx51200/client.ini", c.user);
        if (c.env) {
            // Splits at the colon: for "env.local:3000" it is at index 9, giving "env.local"
            // before it and "3000" after it.
            const std::string e = c.env;
            setenv("DGX_SERVER_HOST", e.substr(0, e.find(':')).c_str(), 1);
            setenv("DGX_SERVER_PORT", e.substr(e.find(':') + 1).c_str(), 1);
        } else {
            // Variables set by an earlier case would otherwise override the files of this one.
            unsetenv("DGX_SERVER_HOST");
            unsetenv("DGX_SERVER_PORT");
        }
        // n was already raised when the folder was named, so n - 1 is the index of this case.
        EXPECT_EQ(pf::WebURL(), c.host) << "case " << n - 1;
        EXPECT_EQ(pf::WebPort(), c.port) << "case " << n - 1;
    }
}

TEST_F(ClientSettingsTest, EveryValueHasItsVariableAndKey)
{
    // The file stays in place for the second half, so the later values prove that each variable
    // overrides its key and not merely a default.
    write(userFile(),
          "[process]\nbranch=0007\n[server]\ncall_timeout_ms=500\nmax_frame_bytes=2048\n[reports]\ndir=/srv/rel\n");
    EXPECT_EQ(pf::FiliProc(), "0007");
    EXPECT_EQ(pf::settings::CallTimeoutMs(), 500);
    EXPECT_EQ(pf::settings::MaxFrameBytes(), 2048u);
    EXPECT_EQ(pf::settings::ReportDir(), "/srv/rel");
    setenv("DGX_PROCESS_BRANCH", "0002", 1);
    setenv("DGX_CALL_TIMEOUT_MS", "700", 1);
    setenv("DGX_MAX_FRAME_BYTES", "4096", 1);
    setenv("DGX_REPORT_DIR", "/tmp/rel", 1);
    EXPECT_EQ(pf::FiliProc(), "0002");
    EXPECT_EQ(pf::settings::CallTimeoutMs(), 700);
    EXPECT_EQ(pf::settings::MaxFrameBytes(), 4096u);
    EXPECT_EQ(pf::settings::ReportDir(), "/tmp/rel");
}

TEST_F(ClientSettingsTest, ReadAfreshOnEveryCall)
{
    setenv("DGX_SERVER_PORT", "1234", 1);
    EXPECT_EQ(pf::WebPort(), 1234);
    setenv("DGX_SERVER_PORT", "4321", 1);
    EXPECT_EQ(pf::WebPort(), 4321);
    // With the variable gone the next read falls through to a file written after the earlier
    // calls, so neither source is cached.
    unsetenv("DGX_SERVER_PORT");
    write(userFile(), "[server]\nport=5555\n");
    EXPECT_EQ(pf::WebPort(), 5555);
}

TEST_F(ClientSettingsTest, WrongValueNamesKeyAndPlace)
{
    struct Case {
        const char* envPort;   // or nullptr: the file's
        const char* filePort;  // or nullptr: no file
        std::string mustName;
    };
    // The valid range is 1 to 65535, and both neighbours, 0 and 65536, are tried. "80x" must not
    // be read as 80, and the twenty-digit number is too large even for 64 bits, so it must fail
    // and not wrap round. The last two cases check the two parts of a file's error: the key with
    // its group, and the file's name.
    const Case cases[] = {
        {"0", nullptr, "DGX_SERVER_PORT"},
        {"65536", nullptr, "DGX_SERVER_PORT"},
        {"80x", nullptr, "DGX_SERVER_PORT"},
        {"-1", nullptr, "DGX_SERVER_PORT"},
        {"99999999999999999999", nullptr, "DGX_SERVER_PORT"},
        {nullptr, "abc", "[server] port"},
        {nullptr, "70000", "client.ini"},
    };
    for (const Case& c : cases) {
        if (c.envPort) setenv("DGX_SERVER_PORT", c.envPort, 1);
        else unsetenv("DGX_SERVER_PORT");
        if (c.filePort) write(userFile(), ("[server]\nport=" + std::string(c.filePort) + "\n").c_str());
        else QFile::remove(QString::fromStdString(userFile()));
        try {
            pf::WebPort();
            ADD_FAILURE() << "accepted port " << (c.envPort ? c.envPort : c.filePort);
        } catch (const pf::Exception& e) {
            // The message has to say where the wrong value stands and, next, the upper limit it
            // broke.
            EXPECT_NE(e.message().find(c.mustName), std::string::npos) << e.message();
            EXPECT_NE(e.message().find("65535"), std::string::npos) << e.message();
        }
    }
}

TEST_F(ClientSettingsTest, WhatNoSettingReadsIsNamedWithItsFile)
{
    struct Case {
        const char* ini;
        std::vector<std::string> warnings;  // the part after "<file>: ", each the start of one warning
    };
    // "[Server]" yields one warning for the group and none for its two keys, so group names are
    // case-sensitive. A port of blanks counts as empty. token and ca_file are accepted silently.
    const Case cases[] = {
        {"[server]\nport=48603\nhost=srv\n[process]\nbranch=0002\n[reports]\ndir=/r\n", {}},
        {"[server]\nprot=48603\n", {"[server] prot não é uma configuração"}},
        {"[server]\nport=\n", {"[server] port está vazia"}},
        {"[server]\nport=  \n", {"[server] port está vazia"}},
        {"[Server]\nport=1\nhost=x\n", {"[Server] não é um grupo"}},
        {"port=1\n", {"port está fora de um grupo"}},
        {"[server]\ntoken=abc\nca_file=/ca.pem\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        write(userFile(), c.ini);
        const std::vector<std::string> got = pf::settings::SettingsFileWarnings(userFile());
        // Stops here on a different count, since the loop indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.warnings.size()) << (got.empty() ? "" : pf::toUtf8(got[0]));
        // rfind with position 0 can match just at the start, so this tests for a prefix and leaves
        // the rest of the wording free.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(pf::toUtf8(got[i]).rfind(userFile() + ": " + c.warnings[i], 0), 0u) << pf::toUtf8(got[i]);
    }
    QFile::remove(QString::fromStdString(userFile()));
    EXPECT_TRUE(pf::settings::SettingsFileWarnings(userFile()).empty()) << "no file, nothing to say";
}

TEST_F(ClientSettingsTest, PortWithBlanksAroundIsTaken)
{
    // Blanks at the ends are dropped, unlike the trailing letter of "80x" above.
    setenv("DGX_SERVER_PORT", " 8080 ", 1);
    EXPECT_EQ(pf::WebPort(), 8080);
}

TEST_F(ClientSettingsTest, OutOfRangeLimitsAreRefused)
{
    // A timeout of 0 is refused and not taken as "no limit". For the frame size 4294967295, the
    // largest 32-bit unsigned value, is the last one accepted, and one more is refused.
    setenv("DGX_CALL_TIMEOUT_MS", "0", 1);
    EXPECT_THROW(pf::settings::CallTimeoutMs(), pf::Exception);
    setenv("DGX_MAX_FRAME_BYTES", "4294967296", 1);
    EXPECT_THROW(pf::settings::MaxFrameBytes(), pf::Exception);
    setenv("DGX_MAX_FRAME_BYTES", "4294967295", 1);
    EXPECT_EQ(pf::settings::MaxFrameBytes(), 4294967295u);
}

}  // namespace

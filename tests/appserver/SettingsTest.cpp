// Where the server's settings come from and how a wrong one is reported.
#include "RunProgram.h"
#include "ServerProcess.h"
#include "Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Gives each test its own temporary folder and an environment built from nothing: env_ starts
// empty and is what ParseCommand receives, so variables of the shell running the tests are not in
// it. GoogleTest makes a fresh fixture for each test, so neither variables nor files carry over.
class SettingsSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These point into the temporary folder, which holds no settings file until a test writes
        // one, so DefaultsWithoutAnySource really sees defaults.
        env_.insert("HOME", dir_.path() + "/home");
        env_.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        env_.insert("XDG_DATA_HOME", dir_.path() + "/data");
    }
    // Writes a settings file and returns its path. The counter gives settings1.ini, settings2.ini
    // and so on, so a second call in one test does not overwrite the first file.
    std::string File(const std::string& content)
    {
        const std::string path = dir_.path().toStdString() + "/settings" + std::to_string(++files_) + ".ini";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is parsed.
        std::ofstream(path) << content;
        return path;
    }
    appserver::Command Parse(QStringList args)
    {
        // The argument list starts with the program name, as in main; args is a copy, so the
        // caller's list is unchanged.
        args.prepend("appserver");
        return appserver::ParseCommand(args, env_);
    }
    // The message of the settings error that parsing raises.
    std::string Error(QStringList args)
    {
        try {
            Parse(args);
        } catch (const appserver::SettingsError& e) {
            return e.what();
        }
        // Reached only when parsing succeeded. ADD_FAILURE records the failure and goes on, where
        // FAIL would not compile in a function that returns a value. Exceptions of other types
        // pass through to the test.
        ADD_FAILURE() << "no settings error";
        return {};
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    int files_ = 0;
};

TEST_F(SettingsSources, DefaultsWithoutAnySource)
{
    const appserver::Settings s = Parse({}).settings;
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.port, 47512);
    EXPECT_EQ(s.database, appserver::DatabaseKind::Sqlite);
    EXPECT_EQ(s.sqlitePath, dir_.path() + "/data/dgx51200/appserver.db");
    EXPECT_EQ(s.maxFrameBytes, 64u * 1024 * 1024);
}

TEST_F(SettingsSources, TrustedBalancersAreAListOfAddresses)
{
    // The spacing differs on purpose: a blank follows the first comma but not the second, and the
    // expected addresses carry none.
    const std::string file = File("trusted_balancers = 10.0.0.5, 10.0.0.6,::1\n");
    EXPECT_EQ(Parse({"--config", QString::fromStdString(file)}).settings.trustedBalancers,
              QStringList({"10.0.0.5", "10.0.0.6", "::1"}));
    EXPECT_TRUE(Parse({}).settings.trustedBalancers.isEmpty());
}

TEST_F(SettingsSources, CommandLineBeatsEnvironmentBeatsFile)
{
    // The port is set in all three sources, the host in file and environment, workers in the file
    // alone, so each assertion below shows a different source winning.
    const QString file = QString::fromStdString(File("port=1000\nhost=127.0.0.2\nworkers=3\n"));
    env_.insert("DGX_APPSERVER_PORT", "2000");
    env_.insert("DGX_APPSERVER_HOST", "127.0.0.3");
    const appserver::Settings s = Parse({"--config", file, "--port", "3000"}).settings;
    EXPECT_EQ(s.port, 3000);
    EXPECT_EQ(s.host, "127.0.0.3");
    EXPECT_EQ(s.workers, 3);
}

TEST_F(SettingsSources, UserFileIsReadUnlessAnotherIsNamed)
{
    // An ofstream creates the file but not its folders, so the path must exist first.
    QDir().mkpath(dir_.path() + "/config/dgx51200");
    std::ofstream((dir_.path() + "/config/dgx51200/appserver.ini").toStdString()) << "port=4000\n";
    EXPECT_EQ(Parse({}).settings.port, 4000);
    // The named file leaves the port out, so 47512 instead of 4000 proves that it replaces the
    // user's file and is not merged with it.
    EXPECT_EQ(Parse({"--config", QString::fromStdString(File("idle_timeout_s=5\n"))}).settings.port, 47512);
}

TEST_F(SettingsSources, PostgresqlIsChosenWhenItsConnectionIsGiven)
{
    // The database name alone switches the kind; the variable is still set when the explicit
    // --database below overrides it.
    env_.insert("DGX_APPSERVER_PG_DBNAME", "dgx");
    EXPECT_EQ(Parse({}).settings.database, appserver::DatabaseKind::Postgresql);
    EXPECT_EQ(Parse({"--database", "sqlite"}).settings.database, appserver::DatabaseKind::Sqlite);
}

TEST_F(SettingsSources, PasswordComesFromFileOrEnvironmentOnly)
{
    // The quotes in the file keep the blanks at both ends of the password, which the comparison
    // below includes.
    const QString file = QString::fromStdString(File("pg_password=\" from file \"\n"));
    EXPECT_EQ(Parse({"--config", file}).settings.pgPassword, " from file ");
    env_.insert("DGX_APPSERVER_PG_PASSWORD", "from env");
    EXPECT_EQ(Parse({"--config", file}).settings.pgPassword, "from env");
    // Both spellings must be refused, with the value attached or as the next argument, and the
    // message must not repeat the word that follows the flag, since it may be a real password.
    for (const QString& flag : {QString("--pg-password=x"), QString("--pg-password")}) {
        const std::string message = Error({flag, "secret"});
        EXPECT_NE(message.find("command line"), std::string::npos) << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
}

// One faulty setting and where it is put. An empty envName or fileContent means that source is not
// used for the case.
struct WrongSetting {
    const char* what;
    std::string envName, envValue, fileContent;
    QStringList args;
    std::vector<std::string> named;  // the message names these
};

TEST_F(SettingsSources, WrongSettingNamesTheKeyAndWhereItCameFrom)
{
    // Each row has one fault, so the message can only be about that one. Values fail by form
    // (abc), by range (70000 is above the highest port, 65535) or because the key itself is
    // unknown.
    const WrongSetting cases[] = {
        {"port from env", "DGX_APPSERVER_PORT", "abc", "", {}, {"port", "DGX_APPSERVER_PORT", "abc"}},
        {"port from file", "", "", "port=70000\n", {}, {"port", "settings file", "70000"}},
        {"frame limit from command line", "", "", "", {"--max-frame-bytes", "10"}, {"max_frame_bytes", "--max-frame-bytes"}},
        {"database kind", "DGX_APPSERVER_DATABASE", "mysql", "", {}, {"database", "mysql"}},
        {"timeout", "", "", "call_timeout_ms=-5\n", {}, {"call_timeout_ms", "settings file"}},
        {"unknown file key", "", "", "prot=1\n", {}, {"prot", "unknown"}},
        {"unknown variable", "DGX_APPSERVER_PROT", "1", "", {}, {"DGX_APPSERVER_PROT"}},
        {"unknown option", "", "", "", {"--prot", "1"}, {"prot"}},
        {"missing settings file", "", "", "", {"--config", "/nonexistent/appserver.ini"}, {"/nonexistent/appserver.ini"}},
        {"seed size", "", "", "", {"--seed-large", "many"}, {"--seed-large", "many"}},
        {"open deadline of never", "", "", "", {"--open-timeout-ms", "0"}, {"open_timeout_ms", "--open-timeout-ms"}},
        {"balancer that is no address", "DGX_APPSERVER_TRUSTED_BALANCERS", "10.0.0.1,haproxy", "", {},
         {"trusted_balancers", "DGX_APPSERVER_TRUSTED_BALANCERS", "haproxy"}},
    };
    for (const WrongSetting& c : cases) {
        SCOPED_TRACE(c.what);
        // The environment is put back after each row; otherwise the bad DGX_APPSERVER_PORT of the
        // first row would still be there and could be the error reported for the later ones.
        QProcessEnvironment saved = env_;
        if (!c.envName.empty()) env_.insert(QString::fromStdString(c.envName), QString::fromStdString(c.envValue));
        QStringList args = c.args;
        if (!c.fileContent.empty()) args << "--config" << QString::fromStdString(File(c.fileContent));
        const std::string message = Error(args);
        for (const std::string& n : c.named) EXPECT_NE(message.find(n), std::string::npos) << message;
        env_ = saved;
    }
}

TEST(SettingsProgram, HelpListsEverySettingWithItsDefaultAndVariable)
{
    const ProgramRun run = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--help"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* key : {"host", "port", "workers", "database", "sqlite_path", "pg_host", "pg_port", "pg_dbname",
                            "pg_user", "pg_password", "call_timeout_ms", "max_frame_bytes", "idle_timeout_s"}) {
        // The line breaks and the two blanks make this match a whole line, so "port" is not
        // satisfied by the line for pg_port.
        EXPECT_NE(run.out.find(std::string("\n  ") + key + "\n"), std::string::npos) << key;
        std::string env = std::string("DGX_APPSERVER_") + key;
        // Turns max_frame_bytes into DGX_APPSERVER_MAX_FRAME_BYTES. The cast to unsigned char is
        // needed because toupper is undefined for negative values.
        for (char& c : env) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(run.out.find(env), std::string::npos) << env;
    }
    EXPECT_NE(run.out.find("47512"), std::string::npos);
    EXPECT_EQ(run.out.find("--pg-password"), std::string::npos);
}

TEST(SettingsProgram, VersionAndWrongSettingExitCodes)
{
    const std::string appserver = dgx::test::ServerProcess::Executable("appserver");
    const ProgramRun version = RunProgram({appserver, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only there, so this tests that the output
    // starts with the name.
    EXPECT_EQ(version.out.rfind("appserver ", 0), 0u) << version.out;

    // /dev/null reads as an empty settings file and keeps the user's own out, which leaves the
    // variable as the one thing wrong.
    const ProgramRun wrong = RunProgram({appserver, "--config", "/dev/null"}, {{"DGX_APPSERVER_PORT", "http"}});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("DGX_APPSERVER_PORT"), std::string::npos) << wrong.err;
    EXPECT_TRUE(wrong.out.empty()) << "nothing may look like a listening line";
}

}  // namespace

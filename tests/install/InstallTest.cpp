// The Debian packages of this build, unpacked into a scratch root, and the installed host and
// server run from there: the layout, the package metadata, the service unit, and the two
// programs working together.
#include "InstalledTree.h"
#include "Program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>


using dgx::test::CleanEnvironment;
using dgx::test::InstalledTree;
using dgx::test::ProgramRun;
using dgx::test::RunProgram;

namespace {

// These are the paths a real machine would have, built at compile time by joining string literals,
// so they don't point into the scratch root. To open or run an unpacked file, pass the constant
// through Tree().Path(). The package listings and the text of the unit and maintainer scripts are
// compared with the bare path, because that is what they hold.
const QString kHost = QStringLiteral(DGX_BINDIR "/dgx-host");
const QString kServer = QStringLiteral(DGX_SBINDIR "/appserver");
const QString kPkgLib = QStringLiteral(DGX_PKGLIBDIR);
const QString kServerLib = QStringLiteral(DGX_SERVER_LIBDIR);
const QString kReports = QStringLiteral(DGX_DATADIR "/dgx51200/reports");
const QString kServerIni = QStringLiteral(DGX_SYSCONFDIR "/dgx51200/appserver.ini");
const QString kClientIni = QStringLiteral(DGX_SYSCONFDIR "/xdg/dgx51200/client.ini");
const QString kUnit = QStringLiteral(DGX_UNITDIR "/dgx51200-appserver.service");
const QString kClientReadme = QStringLiteral(DGX_DATADIR "/doc/dgx51200-client/README.md");
const QString kServerReadme = QStringLiteral(DGX_DATADIR "/doc/dgx51200-appserver/README.md");
const QString kClientDoc = QStringLiteral(DGX_DATADIR "/doc/dgx51200-client");
const QString kServerDoc = QStringLiteral(DGX_DATADIR "/doc/dgx51200-appserver");
const QString kHostManual = QStringLiteral(DGX_MANDIR "/man1/dgx-host.1.gz");
const QString kServerManual = QStringLiteral(DGX_MANDIR "/man8/appserver.8.gz");

// The exception's text is recorded as a test failure before it goes on, so the report says why
// there is no tree. It has to be rethrown: the function returns a reference and has nothing to
// refer to when Get() fails.
const InstalledTree& Tree()
{
    try {
        return InstalledTree::Get();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        throw;
    }
}

// An unreadable file and an empty one both give an empty string. A caller that looks for some text
// fails either way, but one that passes on finding nothing must first check that the text isn't
// empty, as the README test does.
QString ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The parent folders are made first, since opening a file for writing doesn't create them. An
// earlier file is overwritten. The file closes on return, so its text is on disk before the caller
// starts a program that reads it. ASSERT_TRUE leaves only this function: after a failure the
// calling test goes on.
void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// A folder standing for the user's home, and the environment of a program run by that user.
struct User {
    // The folder is deleted together with the User, so a User must outlive each program started
    // with its environment.
    QTemporaryDir home;
    // Each call builds a new environment on the same home, so a test can add variables for one run
    // without touching the next. Making the folder and setting its permissions again on a later
    // call changes nothing.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = CleanEnvironment(home.path());
        QDir().mkpath(home.path() + "/run");
        // Owner only, mode 0700. It is set explicitly because mkpath leaves the mode to the
        // process's umask.
        QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The system-wide client.ini the package ships is read, as on an installed machine.
        env.insert("XDG_CONFIG_DIRS", Tree().Path(QStringLiteral(DGX_SYSCONFDIR "/xdg")));
        return env;
    }
};

// Only standard output is returned and the exit code is dropped. If dpkg-deb fails, the listing is
// empty and the cases that expect a path to be held report it.
QString Listing(const QString& deb)
{
    return RunProgram("dpkg-deb", {"--contents", deb}, QProcessEnvironment::systemEnvironment()).out;
}

// The value is trimmed because dpkg-deb ends it with a newline, which would get in the way of
// comparisons.
QString Field(const QString& deb, const QString& field)
{
    return RunProgram("dpkg-deb", {"--field", deb, field}, QProcessEnvironment::systemEnvironment()).out.trimmed();
}

TEST(Packages, EachHoldsItsSideAndNothingOfTheOther)
{
    const InstalledTree& tree = Tree();
    const QString client = Listing(tree.ClientDeb()), server = Listing(tree.ServerDeb());
    struct Case {
        // A reference, not a copy: the failure message tells the two packages apart by comparing
        // this address with that of client. The two listings must therefore outlive the table.
        const QString& listing;
        QString path;
        bool held;
    };
    const Case cases[] = {
        {client, kHost, true},
        {client, kPkgLib + "/libPkg_DGX51200.so", true},
        {client, kPkgLib + "/libpf_core.so", true},
        {client, kPkgLib + "/libpf_basescreen.so", true},
        {client, kPkgLib + "/libpf_tlslink.so", true},
        {client, kPkgLib + "/libpf_xlsx.so", true},
        {client, kPkgLib + "/libpf_printing.so", true},
        {client, kReports + "/DGX512.json", true},
        {client, QStringLiteral(DGX_DATADIR "/applications/dgx51200.desktop"), true},
        {client, QStringLiteral(DGX_DATADIR "/icons/hicolor/scalable/apps/dgx51200.svg"), true},
        {client, kClientIni, true},
        {client, kClientDoc + "/copyright", true},
        {client, kClientDoc + "/changelog.Debian.gz", true},
        {client, kHostManual, true},
        {client, kServer, false},
        {client, kServerManual, false},
        {server, kServer, true},
        {server, kServerLib + "/libpf_core.so", true},
        {server, kServerLib + "/libpf_midtier.so", true},
        {server, kUnit, true},
        {server, kServerIni, true},
        {server, kServerDoc + "/copyright", true},
        {server, kServerDoc + "/changelog.Debian.gz", true},
        {server, kServerManual, true},
        {server, kHost, false},
        {server, kHostManual, false},
        {server, kPkgLib + "/libpf_core.so", false},
        {server, "libpf_forms.so", false},
    };
    // dpkg-deb lists an absolute path with a dot before it, /usr/bin/x as ./usr/bin/x. Putting the
    // dot in front of the wanted path ties the match to the package's root, so the same path
    // deeper in some other folder doesn't count.
    for (const Case& c : cases)
        EXPECT_EQ(c.listing.contains("." + c.path), c.held)
            << (&c.listing == &client ? "client" : "server") << " package, " << c.path.toStdString();
}

TEST(Packages, DependOnTheRuntimeTheyUse)
{
    const InstalledTree& tree = Tree();
    const QString client = Field(tree.ClientDeb(), "Depends"), server = Field(tree.ServerDeb(), "Depends");
    struct Case {
        const QString& depends;
        const char* package;
        bool wanted;
    };
    // The false rows keep the server installable without the graphical Qt libraries, which only
    // the client needs.
    const Case cases[] = {
        {client, "fonts-liberation2", true}, {client, "libqt6widgets6", true},
        {client, "libqt6printsupport6", true}, {client, "qt6-translations-l10n", true},
        {client, "libqt6svg6", true},          {server, "adduser", true},
        {server, "libsqlite3-0", true},      {server, "libpq5", true},
        {server, "libqt6network6", true},    {server, "libqt6widgets6", false},
        {server, "libqt6gui6", false},
    };
    // The pattern matches a whole package name with or without a version. In "adduser, libpq5 (>=
    // 10)", libpq5 follows a comma and a space and is followed by a space, so it matches, while
    // libpq would not. The name goes into the pattern unescaped: one with a plus sign, such as
    // libstdc++6, would have to be escaped first.
    for (const Case& c : cases)
        EXPECT_EQ(c.depends.contains(QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(c.package))), c.wanted)
            << c.package << " in " << c.depends.toStdString();
}

TEST(Packages, ServerRunsAsAServiceUnderItsOwnUser)
{
    const InstalledTree& tree = Tree();
    const QString unit = ReadFile(tree.Path(kUnit));
    // Each setting must fill a line of its own: with MultilineOption, ^ and $ match at line
    // breaks, so a commented-out or extended line doesn't pass. The text is escaped because the
    // dots in names such as multi-user.target would otherwise match any character.
    for (const QString& line : QStringList{"User=dgx51200", "Restart=on-failure", "StateDirectory=dgx51200",
                                "ExecStart=" + kServer + " --config " + kServerIni, "WantedBy=multi-user.target"})
        EXPECT_TRUE(unit.contains(QRegularExpression("^" + QRegularExpression::escape(line) + "$",
                                                     QRegularExpression::MultilineOption)))
            << line.toStdString();
    // The newline in front demands that the key starts its line, which rules out a commented-out
    // one. The folder agrees with StateDirectory=dgx51200 in the unit, for which systemd creates
    // /var/lib/dgx51200 owned by the service user. Change the two together.
    EXPECT_TRUE(ReadFile(tree.Path(kServerIni)).contains("\nsqlite_path=/var/lib/dgx51200/"));

    QTemporaryDir control;
    ASSERT_EQ(RunProgram("dpkg-deb", {"--control", tree.ServerDeb(), control.path()},
                         QProcessEnvironment::systemEnvironment())
                  .exitCode,
              0);
    // The maintainer scripts must be executable for dpkg to run them. sh -n only parses them, so
    // nothing is done to the machine running the test.
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        const QString path = control.path() + "/" + script;
        EXPECT_TRUE(QFileInfo(path).isExecutable()) << script;
        const ProgramRun syntax = RunProgram("sh", {"-n", path}, QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(syntax.exitCode, 0) << script << ": " << syntax.All().toStdString();
    }
    const QString postinst = ReadFile(control.path() + "/postinst");
    EXPECT_TRUE(postinst.contains("adduser --system")) << "the service user is created";
    // "$user" is matched as literal script text, not expanded. Owner root with the service user's
    // group and mode 0640 lets the service read the settings but not change them, and gives other
    // users no access.
    EXPECT_TRUE(postinst.contains("dpkg-statoverride --update --add root \"$user\" 0640 " + kServerIni))
        << "the settings file, which may hold a password, is kept from other users";
    // The whole list is compared, so a second conffile fails the test as well as a missing one.
    // Being listed here is what makes dpkg keep an administrator's edits to the file on upgrade.
    EXPECT_EQ(ReadFile(control.path() + "/conffiles").trimmed(), kServerIni);
}

// Each shipped binary is stripped and names, by its build ID, the file of its debug symbols,
// which its side's debug package holds (gdb finds it there by that ID).
TEST(Packages, ShipStrippedBinariesWithTheirSymbolsInTheDebugPackages)
{
    const InstalledTree& tree = Tree();
    QTemporaryDir symbols;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& deb : {tree.ClientDebugDeb(), tree.ServerDebugDeb()})
        ASSERT_EQ(RunProgram("dpkg-deb", {"-x", deb, symbols.path()}, env).exitCode, 0) << deb.toStdString();
    const QString binaries[] = {kHost, kPkgLib + "/libPkg_DGX51200.so", kPkgLib + "/libpf_forms.so", kServer,
                                kServerLib + "/libpf_midtier.so"};
    // The ID is captured in two parts because debug files are stored under its first two digits:
    // an ID of ab12cd is looked up as .build-id/ab/12cd.debug.
    const QRegularExpression buildId(QStringLiteral("Build ID: ([0-9a-f]{2})([0-9a-f]+)"));
    for (const QString& binary : binaries) {
        // One readelf run gives both the notes, for the build ID, and the section table, for the
        // checks below. With --wide each section stays on one line with its name unshortened.
        const ProgramRun shipped =
            RunProgram("readelf", {"--wide", "--notes", "--section-headers", tree.Path(binary)}, env);
        ASSERT_EQ(shipped.exitCode, 0) << binary.toStdString() << ": " << shipped.All().toStdString();
        // The spaces around a section's name make it match as a whole word, so a longer name that
        // merely begins the same way isn't taken for it.
        EXPECT_FALSE(shipped.out.contains(" .debug_info "))
            << binary.toStdString() << " is shipped with its debug symbols";
        EXPECT_FALSE(shipped.out.contains(" .symtab ")) << binary.toStdString() << " is shipped with its symbol table";
        // This section holds the name of the separate debug file. Its presence shows that the
        // symbols were split off and linked, not just thrown away.
        EXPECT_TRUE(shipped.out.contains(" .gnu_debuglink ")) << binary.toStdString() << " names no debug file";
        const auto id = buildId.match(shipped.out);
        ASSERT_TRUE(id.hasMatch()) << binary.toStdString() << " has no build ID";
        const QString debugFile =
            symbols.path() + "/usr/lib/debug/.build-id/" + id.captured(1) + "/" + id.captured(2) + ".debug";
        const ProgramRun kept = RunProgram("readelf", {"--wide", "--section-headers", debugFile}, env);
        EXPECT_TRUE(kept.exitCode == 0 && kept.out.contains(" .debug_info "))
            << binary.toStdString() << ": no debug symbols at " << debugFile.toStdString() << " in the debug packages\n"
            << kept.All().toStdString();
    }
}

// lintian judges the packages as the distribution's archive would; any warning or error fails,
// except the tags the packages' own override files accept, each with its reason. It judges
// packages installed under /usr only: another prefix raises tags of its own.
TEST(Packages, PassLintian)
{
    if (QStringLiteral(DGX_INSTALL_PREFIX) != QStringLiteral("/usr"))
        GTEST_SKIP() << "this build installs under " DGX_INSTALL_PREFIX ", the packages ship under /usr: "
                        "tools/check-packages builds the release packages and runs lintian on them";
    const InstalledTree& tree = Tree();
    // Within the test's own time limit, so that a lintian that hangs is named here.
    const ProgramRun lintian = RunProgram("lintian",
                                          {"--fail-on", "error,warning", "--tag-display-limit", "0", tree.ClientDeb(),
                                           tree.ServerDeb(), tree.ClientDebugDeb(), tree.ServerDebugDeb()},
                                          QProcessEnvironment::systemEnvironment(), 100000);
    // An exit code of -1 is treated as a run that never finished, and is kept apart from lintian's
    // own verdict below, so a missing or hanging tool isn't reported as a faulty package. A tag
    // display limit of 0 makes lintian print each occurrence of a tag instead of cutting the list
    // short.
    ASSERT_NE(lintian.exitCode, -1) << "lintian did not run to its end (tools/deps installs it): "
                                    << lintian.All().toStdString();
    EXPECT_EQ(lintian.exitCode, 0) << lintian.All().toStdString();
}

// A picture an installed README shows is installed where the README's relative link points.
TEST(Packages, ReadmesShowPicturesTheyShip)
{
    const InstalledTree& tree = Tree();
    // Matches a Markdown picture and captures its target: ![Screen](images/a.png) gives
    // images/a.png. The target ends at the closing bracket and can hold no space, so a picture
    // with a title after its target isn't matched.
    const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    for (const QString& readme : {kClientReadme, kServerReadme}) {
        const QString text = ReadFile(tree.Path(readme));
        // Without this check a missing README would read as empty text, show no pictures and pass.
        ASSERT_FALSE(text.isEmpty()) << readme.toStdString() << " is not installed";
        for (auto links = picture.globalMatch(text); links.hasNext();) {
            const QString link = links.next().captured(1);
            // A target with a scheme is on the web and has no installed file to look for.
            if (link.contains(QStringLiteral("://"))) continue;
            // The link is resolved against the README's installed folder before the scratch root
            // is put in front: from /usr/share/doc/p/README.md, ../a.png becomes
            // /usr/share/doc/a.png.
            const QString installed = QDir::cleanPath(QFileInfo(readme).path() + "/" + link);
            EXPECT_TRUE(QFileInfo(tree.Path(installed)).isFile())
                << readme.toStdString() << " shows " << link.toStdString() << ", which is not installed at "
                << installed.toStdString();
        }
    }
}

// The installed programs load our libraries from the installed tree, never from the build.
TEST(InstalledPrograms, FindTheirLibrariesBesideThemselves)
{
    const InstalledTree& tree = Tree();
    struct Case {
        QString binary;
        QString libraryDir;
    };
    // The libraries loaded on first use find theirs too.
    const Case cases[] = {{kHost, kPkgLib},
                          {kPkgLib + "/libPkg_DGX51200.so", kPkgLib},
                          {kPkgLib + "/libpf_tlslink.so", kPkgLib},
                          {kPkgLib + "/libpf_xlsx.so", kPkgLib},
                          {kPkgLib + "/libpf_printing.so", kPkgLib},
                          {kServer, kServerLib}};
    for (const Case& c : cases) {
        // ldd follows dependencies of dependencies too, so a library of ours that is reached only
        // through another one is checked as well.
        const ProgramRun ldd = RunProgram("ldd", {tree.Path(c.binary)}, CleanEnvironment(QDir::tempPath()));
        ASSERT_EQ(ldd.exitCode, 0) << ldd.All().toStdString();
        EXPECT_FALSE(ldd.out.contains("not found")) << c.binary.toStdString() << ":\n" << ldd.out.toStdString();
        for (const QString& line : ldd.out.split(u'\n')) {
            // System libraries may come from anywhere; only our own must come from the installed
            // tree.
            if (!line.contains("libpf_") && !line.contains("libPkg_")) continue;
            // A resolved line reads "libpf_core.so => /path/libpf_core.so (0x...)", and the path
            // between the arrow and the bracket is captured.
            const auto resolved = QRegularExpression("=> (\\S+) \\(").match(line);
            ASSERT_TRUE(resolved.hasMatch()) << line.toStdString();
            // Both sides are cleaned because the loader may print a path relative to the binary,
            // such as /r/bin/../lib/x/libpf_core.so, which wouldn't start with /r/lib/x as it
            // stands. The slash at the end keeps a neighbouring folder such as /r/lib/x-server
            // from passing as /r/lib/x.
            EXPECT_TRUE(QDir::cleanPath(resolved.captured(1)).startsWith(QDir::cleanPath(tree.Path(c.libraryDir)) + "/"))
                << c.binary.toStdString() << ": " << line.toStdString();
        }
    }
}

TEST(InstalledPrograms, AnswerHelpAndVersionWithoutADisplay)
{
    const InstalledTree& tree = Tree();
    User user;
    struct Case {
        QString program;
        const char* option;
        QString expected;
    };
    const Case cases[] = {
        {kHost, "--help", "--server-port"},   {kHost, "--help", "--smoke-test"},
        {kHost, "--version", "dgx-host " DGX_VERSION}, {kServer, "--help", "--check HOST:PORT"},
        {kServer, "--version", "appserver " DGX_VERSION},
    };
    // The programs are run directly and not through the fixture's Host(), which would choose the
    // offscreen platform for them. The expected text must be on standard output; help printed on
    // standard error doesn't count.
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(tree.Path(c.program), {c.option}, user.Environment());
        EXPECT_EQ(run.exitCode, 0) << c.program.toStdString() << " " << c.option << ": " << run.All().toStdString();
        EXPECT_TRUE(run.out.contains(c.expected)) << c.program.toStdString() << " " << c.option << ":\n"
                                                  << run.out.toStdString();
    }
}

// The installed server on a loopback port, with the settings file its package ships.
class InstalledPair : public ::testing::Test {
protected:
    // Starts the server and returns once it has announced its address, so a test body can connect
    // at once. Port 0 lets the system pick a free port, which keeps tests running side by side
    // from colliding; the real one is read from the server's output. The database goes into the
    // user's scratch home in place of the path in the settings file. A failure here makes
    // GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        const InstalledTree& tree = Tree();
        server_.setProcessEnvironment(user_.Environment());
        server_.start(tree.Path(kServer), {"--config", tree.Path(kServerIni), "--host", "127.0.0.1", "--port", "0",
                                           "--sqlite-path", user_.home.path() + "/appserver.db"});
        ASSERT_TRUE(server_.waitForStarted(10000)) << server_.errorString().toStdString();
        const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QString out;
        // At most 600 rounds of 100 ms, 60 seconds in all. A round ends early when output arrives
        // but still counts as 100 ms, so the real wait can be shorter. A server that exits ends
        // the loop at once.
        for (int waited = 0; waited < 60000 && server_.state() == QProcess::Running; waited += 100) {
            // No event loop runs here, so this call is also what lets QProcess take in output and
            // notice that the server has exited.
            server_.waitForReadyRead(100);
            // Output is collected over the rounds because the line may arrive in pieces, and so
            // that the failure message can show all of it.
            out += QString::fromUtf8(server_.readAllStandardOutput());
            if (const auto m = listening.match(out); m.hasMatch()) {
                address_ = "127.0.0.1:" + m.captured(1);
                port_ = m.captured(1);
                return;
            }
        }
        FAIL() << "the installed server did not start:\n" << out.toStdString()
               << QString::fromUtf8(server_.readAllStandardError()).toStdString();
    }
    void TearDown() override { StopServer(); }

    // May be called twice: a test can stop the server itself, and TearDown then finds it not
    // running and returns. Waiting after the kill matters, since the port is free only once the
    // process is gone.
    void StopServer()
    {
        if (server_.state() == QProcess::NotRunning) return;
        server_.kill();
        server_.waitForFinished(10000);
    }

    // Runs the installed host to its end without a screen. The caller's environment is copied, so
    // the added variable stays within this run.
    ProgramRun Host(const QStringList& arguments, const QProcessEnvironment& env)
    {
        QProcessEnvironment e = env;
        e.insert("QT_QPA_PLATFORM", "offscreen");
        return RunProgram(Tree().Path(kHost), arguments, e);
    }
    // Returns a new list each time, to which tests append with <<. What they append comes after
    // these options, so a second --server-port relies on the host taking the last one given.
    QStringList ToThisServer() const
    {
        return {"--smoke-test", "--server-port", port_, "--report-dir", Tree().Path(kReports)};
    }

    // Declared before server_ so that it is destroyed after it: the home holding the server's
    // database must not go while the process may still use it.
    User user_;
    QProcess server_;
    QString address_, port_;
};

TEST_F(InstalledPair, HostShowsTheScreenFilledByTheServer)
{
    const ProgramRun check = RunProgram(Tree().Path(kServer), {"--check", address_}, user_.Environment());
    EXPECT_EQ(check.exitCode, 0) << check.All().toStdString();

    // The plain argument 123 is expected in both number fields, padded with zeros to ten digits.
    const ProgramRun host = Host(ToThisServer() << "123", user_.Environment());
    ASSERT_EQ(host.exitCode, 0) << host.All().toStdString();
    EXPECT_TRUE(host.out.contains(u"tela: Devolução\n")) << host.out.toStdString();
    // The smoke test prints this word for a message box it closed, so its absence means the screen
    // opened without a complaint.
    EXPECT_FALSE(host.out.contains("mensagem:")) << host.out.toStdString();
    for (const char* line : {"campo medCdFilial = 0001\n", "campo medIniNrOrca = 0000000123\n",
                             "campo medFinNrOrca = 0000000123\n"})
        EXPECT_TRUE(host.out.contains(QString::fromUtf8(line))) << line << host.out.toStdString();
    // The branch's name is the server's answer to the lookup of the process branch.
    const auto name = QRegularExpression("campo edtNmFilial = (\\S.*)\n").match(host.out);
    EXPECT_TRUE(name.hasMatch()) << host.out.toStdString();

    // The same check is repeated with the server gone. It must now exit with 1 and name the
    // address it tried, which shows that the success above came from this server.
    StopServer();
    const ProgramRun down = RunProgram(Tree().Path(kServer), {"--check", address_}, user_.Environment());
    EXPECT_EQ(down.exitCode, 1) << down.All().toStdString();
    EXPECT_TRUE(down.err.contains(address_)) << down.err.toStdString();
}

TEST_F(InstalledPair, WrongClientSettingIsNamedWithWhereItCameFrom)
{
    const QString userIni = user_.home.path() + "/.config/dgx51200/client.ini";
    struct Case {
        const char* what;
        QByteArray iniText;
        QStringList arguments;
        std::pair<QString, QString> variable;
        QStringList expected;
    };
    // An empty iniText means no user file, and an empty variable name means none is set. Both port
    // values are outside what the host accepts: 70000 is above 65535, the highest TCP port, and 0
    // names no port to connect to, though the server takes it as a request for a free one. "option
    // over file" gives two bad ports and expects the option's to be reported, since it outranks
    // the file.
    const Case cases[] = {
        {"user's file", "[server]\ncall_timeout_ms=never\n", {}, {}, {"[server] call_timeout_ms", "'never'", "arquivo " + userIni}},
        {"variable", {}, {}, {"DGX_CALL_TIMEOUT_MS", "soon"}, {"DGX_CALL_TIMEOUT_MS", "'soon'", QString::fromUtf8("variável de ambiente")}},
        {"option", {}, {"--server-port", "70000"}, {}, {"opção --server-port", "'70000'"}},
        {"option over file", "[server]\nport=abc\n", {"--server-port", "0"}, {}, {"opção --server-port", "'0'"}},
        {"empty option", {}, {"--process-branch", " "}, {}, {"opção --process-branch sem valor"}},
    };
    for (const Case& c : cases) {
        // The cases share one home, so the file of an earlier case would otherwise still be read
        // in the next.
        QFile::remove(userIni);
        if (!c.iniText.isEmpty()) WriteFile(userIni, c.iniText);
        QProcessEnvironment env = user_.Environment();
        if (!c.variable.first.isEmpty()) env.insert(c.variable.first, c.variable.second);
        const ProgramRun host = Host(ToThisServer() << c.arguments, env);
        // Exit code 2 stands for a wrong setting; the server's --check uses 1 for a server it
        // can't reach.
        EXPECT_EQ(host.exitCode, 2) << c.what << ": " << host.All().toStdString();
        // An option's value is named by the option alone, not by the variable it goes through.
        if (!c.arguments.isEmpty()) {
            EXPECT_FALSE(host.err.contains("DGX_")) << c.what << ": " << host.err.toStdString();
        }
        for (const QString& text : c.expected) {
            EXPECT_TRUE(host.err.contains(text)) << c.what << ", on standard error: " << text.toStdString() << "\n"
                                                 << host.err.toStdString();
            // The user sees it too: the message box the smoke test closed.
            EXPECT_TRUE(host.out.contains("mensagem: ") && host.out.contains(text))
                << c.what << ", shown: " << text.toStdString() << "\n" << host.out.toStdString();
        }
    }
}

// A key no setting reads, a group misspelt, a value left empty: each is told on standard error,
// naming the file and the key, and the program goes on with the settings it has.
TEST_F(InstalledPair, MistakesInASettingsFileAreToldOnStandardError)
{
    const QString userIni = user_.home.path() + "/.config/dgx51200/client.ini";
    // One mistake of each kind: prot is an unknown key, ca_file has no value, and [Server] differs
    // from [server] only in its capital. The wrong group holds two keys so that the count below
    // can tell one message per group from one per key.
    WriteFile(userIni, "[server]\nprot=48603\nca_file=\n[Server]\nport=1\nhost=x\n");
    const ProgramRun host = Host(ToThisServer(), user_.Environment());
    EXPECT_EQ(host.exitCode, 0) << host.All().toStdString();
    const QStringList expected = {QStringLiteral("[server] prot"), QString::fromUtf8("[server] ca_file está vazia"),
                                  QString::fromUtf8("[Server] não é um grupo")};
    // The file's full path must stand directly before the message, so the user knows which of the
    // settings files to correct.
    for (const QString& text : expected)
        EXPECT_TRUE(host.err.contains(userIni + ": " + text)) << text.toStdString() << "\n" << host.err.toStdString();
    EXPECT_EQ(host.err.count(QStringLiteral("[Server]")), 1) << "one line for the group, not one per key";
    // Unlike a wrong value, which stops the host with a message box and exit code 2, these
    // mistakes leave it running and must not interrupt the user.
    EXPECT_FALSE(host.out.contains("mensagem: ")) << "no message box: " << host.out.toStdString();
}

}  // namespace

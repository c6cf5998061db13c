/*
 * Turns the command line, the environment and the settings files into one Command. A single table
 * of keys drives it all: each entry carries a function that checks a text and stores it, and the
 * option names, variable names and help text are derived from the same entry. ParseCommand applies
 * the sources from weakest to strongest, so the last value written wins, and picks the database
 * kind only after all of them. A value that fails its check, or a name that is not in the table,
 * ends the parse with a SettingsError that names the source.
 */
#include "Settings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>

#include <functional>
#include <vector>

namespace appserver {
namespace {

// Applies a value to the settings; returns what is wrong with it, or nothing.
using Apply = std::function<QString(Settings&, const QString&)>;

// One setting. Adding an entry to Keys() is enough for the file, the environment, the option and
// the help text to know it.
struct Key {
    // Must be lower case with underscores, since ReadEnvironment lowers a variable's name before
    // looking it up.
    const char* name;  // the file key; DGX_APPSERVER_<NAME> and --<name-with-dashes> follow
    const char* valueName;
    // Only printed by HelpText. Changing this text does not change the default in force.
    const char* defaultShown;
    const char* help;
    // When false, no option is registered and the help names none, which leaves the file and the
    // environment.
    bool onCommandLine;
    Apply apply;
};

// Both bounds are inclusive. On failure out may still have been written: "70000" against 1 to
// 65535 returns a message but leaves 70000 in out, so callers use out only when the returned text
// is empty.
QString WholeNumber(const QString& value, long long low, long long high, long long& out)
{
    bool ok = false;
    out = value.toLongLong(&ok);
    if (!ok || out < low || out > high)
        return QStringLiteral("\"%1\" is not a whole number from %2 to %3").arg(value).arg(low).arg(high);
    return {};
}

// Builds the check for a numeric field. The range given must fit T, because the cast does not
// check it.
template <typename T>
Apply Number(T Settings::*field, long long low, long long high)
{
    // Captures by value: the function lives on in the table long after the parameters are gone.
    return [=](Settings& s, const QString& v) {
        long long n = 0;
        QString problem = WholeNumber(v, low, high, n);
        if (problem.isEmpty()) s.*field = static_cast<T>(n);
        return problem;
    };
}

// Where mayBeEmpty is true, an empty value is stored too and so clears what a weaker source had
// set.
Apply Text(QString Settings::*field, bool mayBeEmpty)
{
    return [=](Settings& s, const QString& v) {
        if (v.isEmpty() && !mayBeEmpty) return QStringLiteral("it must not be empty");
        s.*field = v;
        return QString();
    };
}

// The port stays text, and empty means that none is set. Unlike the listening port, 0 is refused
// here.
QString PortText(Settings& s, const QString& v)
{
    if (v.isEmpty()) {
        s.pgPort.clear();
        return {};
    }
    long long n = 0;
    QString problem = WholeNumber(v, 1, 65535, n);
    if (problem.isEmpty()) s.pgPort = v;
    return problem;
}

// The match is exact and case counts, so "SQLite" is refused.
QString DatabaseChoice(Settings& s, const QString& v)
{
    if (v == "sqlite") s.database = DatabaseKind::Sqlite;
    else if (v == "postgresql") s.database = DatabaseKind::Postgresql;
    else return QStringLiteral("\"%1\" is neither sqlite nor postgresql").arg(v);
    return {};
}

// Writes trustedNetwork whatever key it is attached to, so a second yes-or-no setting needs a
// function of its own.
QString YesNo(Settings& s, const QString& v)
{
    if (v == "true" || v == "yes" || v == "1") s.trustedNetwork = true;
    else if (v == "false" || v == "no" || v == "0") s.trustedNetwork = false;
    else return QStringLiteral("\"%1\" is neither true nor false").arg(v);
    return {};
}

// Replaces the whole list, and only once every part has parsed, so one bad address leaves the
// earlier list as it was. An empty value gives an empty list.
QString AddressList(Settings& s, const QString& v)
{
    QStringList addresses;
    // Doubled or trailing commas are skipped, but a part made of blanks alone is not empty yet and
    // is refused after trimming.
    for (const QString& part : v.split(',', Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (QHostAddress(address).isNull())
            return QStringLiteral("\"%1\" is no IP address (list the balancers' addresses, separated by commas)").arg(address);
        // Stored in Qt's own spelling, so two ways of writing the same IPv6 address end up as the
        // same text.
        addresses << QHostAddress(address).toString();
    }
    s.trustedBalancers = addresses;
    return {};
}

const std::vector<Key>& Keys()
{
    // Built once, at the first call, and never changed, so the pointers FindKey returns stay
    // valid. The order here is the order of the help text.
    static const std::vector<Key> keys = {
        {"host", "ADDRESS", "127.0.0.1", "Address to listen on.", true, Text(&Settings::host, false)},
        {"port", "N", "47512", "Port to listen on; 0 picks a free port.", true,
         Number(&Settings::port, 0, 65535)},
        {"workers", "N", "0 (one per processor core)",
         "Request threads, each with its own database connection.", true,
         Number(&Settings::workers, 0, 256)},
        {"database", "KIND", "sqlite (postgresql when pg_host or pg_dbname is set)",
         "Database kind: sqlite or postgresql.", true, DatabaseChoice},
        {"sqlite_path", "FILE", "$XDG_DATA_HOME/dgx51200/appserver.db",
         "SQLite database file; created with demo data when absent.", true,
         Text(&Settings::sqlitePath, false)},
        {"pg_host", "HOST", "(libpq: PGHOST or the local socket)", "PostgreSQL host.", true,
         Text(&Settings::pgHost, true)},
        {"pg_port", "N", "(libpq: PGPORT or 5432)", "PostgreSQL port.", true, PortText},
        {"pg_dbname", "NAME", "(libpq: PGDATABASE or the user name)", "PostgreSQL database.", true,
         Text(&Settings::pgDbname, true)},
        {"pg_user", "NAME", "(libpq: PGUSER or the login name)", "PostgreSQL user.", true,
         Text(&Settings::pgUser, true)},
        {"pg_password", "", "(libpq: PGPASSWORD or ~/.pgpass)",
         "PostgreSQL password; settings file or environment only, never the command line.", false,
         [](Settings& s, const QString& v) {
             s.pgPassword = v.toStdString();
             return QString();
         }},
        {"call_timeout_ms", "MS", "30000",
         "Longest wait for a request that has begun to arrive, and for the database.", true,
         Number(&Settings::callTimeoutMs, 100, 3600000)},
        {"max_frame_bytes", "N", "67108864 (64 MiB)",
         "Largest request or reply; a longer request closes its connection.", true,
         Number(&Settings::maxFrameBytes, 1024, 1024LL * 1024 * 1024)},
        {"idle_timeout_s", "S", "0 (never) on 127.0.0.1 or ::1, 900 on any other address",
         "Closes a connection that sends nothing for this long; 0 never does. A screen whose "
         "connection was closed opens it anew at its next call.",
         true, Number(&Settings::idleTimeoutS, 0, 10 * 365 * 86400)},
        {"open_timeout_ms", "MS", "5000",
         "Closes a connection that has not finished its TLS handshake and opened the server "
         "object (with a valid token) within this time.",
         true, Number(&Settings::openTimeoutMs, 100, 600000)},
        {"max_unopened", "N", "2048",
         "On an address other than 127.0.0.1 or ::1: most connections not yet opened at once; "
         "beyond it new ones are closed at once.",
         true, Number(&Settings::maxUnopened, 1, 1000000)},
        {"max_unopened_per_peer", "N", "32",
         "The same from one client address, except the trusted_balancers.", true,
         Number(&Settings::maxUnopenedPerPeer, 1, 1000000)},
        {"trusted_balancers", "ADDRESSES", "(none)",
         "IP addresses, separated by commas, of load balancers in front of the server: every "
         "client behind one shares its address, so max_unopened_per_peer does not apply to them.",
         true, AddressList},
        {"memory_budget_mib", "MIB", "512",
         "Most memory, in MiB, for the request and reply bytes of all connections together; a "
         "connection that would go beyond it is closed. An eighth of it is kept for the next "
         "replies when freed, the rest goes back to the system.",
         true, Number(&Settings::memoryBudgetMib, 64, 1024 * 1024)},
        {"tls_cert", "FILE", "(none: no TLS)",
         "PEM certificate of the server, with its chain; required on an address other than "
         "127.0.0.1 or ::1 unless trusted_network.", true, Text(&Settings::tlsCert, true)},
        {"tls_key", "FILE", "(none)", "Unencrypted PEM private key of tls_cert; readable by the server only.",
         true, Text(&Settings::tlsKey, true)},
        {"token_hashes_file", "FILE", "(none)",
         "File of the accepted client tokens, each as its SHA-256 in hexadecimal on a line of its own "
         "(printf %s TOKEN | sha256sum); with TLS, a client must open with one of them.",
         true, Text(&Settings::tokenHashesFile, true)},
        {"trusted_network", "BOOL", "false",
         "true: serve on an address other than 127.0.0.1 or ::1 without TLS and token, because the "
         "network itself is trusted.", true, YesNo},
    };
    return keys;
}

// max_unopened becomes DGX_APPSERVER_MAX_UNOPENED here and --max-unopened through FlagName.
QString EnvName(const Key& k) { return "DGX_APPSERVER_" + QString(k.name).toUpper(); }
QString FlagName(const Key& k) { return QString(k.name).replace('_', '-'); }

// Returns null for an unknown name, which the file and environment readers turn into an error.
const Key* FindKey(const QString& name)
{
    for (const Key& k : Keys())
        if (name == k.name) return &k;
    return nullptr;
}

// Remembers which keys were given anywhere, for the choice of database kind.
struct Merge {
    Settings settings;
    // True once the key database was given, even as sqlite, so an explicit choice is never
    // overridden by the PostgreSQL keys.
    bool databaseGiven = false;
    bool postgresGiven = false;

    // Each call overwrites what an earlier one stored for the same key, so the order of the calls
    // is the order of precedence. The source is used only in the error text.
    void Set(const Key& k, const QString& value, const QString& source)
    {
        // A password is taken as written; every other value loses its surrounding blanks.
        const bool secret = QString(k.name) == "pg_password";
        const QString problem = k.apply(settings, secret ? value : value.trimmed());
        // A refused value may be quoted in the message. The check of pg_password reports no
        // problem, so a password does not get into this text.
        if (!problem.isEmpty())
            throw SettingsError(QStringLiteral("setting %1 from %2: %3")
                                    .arg(k.name, source, problem)
                                    .toStdString());
        const QString name = k.name;
        if (name == "database") databaseGiven = true;
        // A blank host or database name does not count as a wish for PostgreSQL.
        if ((name == "pg_host" || name == "pg_dbname") && !value.trimmed().isEmpty()) postgresGiven = true;
    }
};

// An empty variable counts as unset. With HOME=/srv/app and no XDG_DATA_HOME, the data directory
// is /srv/app/.local/share.
QString Home(const QProcessEnvironment& env, const char* xdgName, const char* fallback)
{
    const QString xdg = env.value(xdgName);
    return xdg.isEmpty() ? env.value("HOME") + fallback : xdg;
}

void ReadFile(Merge& merge, const QString& path)
{
    // The file is read as the object is built, so the status can be checked straight away, before
    // any key is applied.
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("settings file %1 cannot be read (%2)")
                                .arg(path, file.status() == QSettings::FormatError ? "format error"
                                                                                   : "access error")
                                .toStdString());
    // An unknown key is an error and not skipped, so a misspelt setting cannot go unnoticed. Keys
    // under a named section come back as section/key and are therefore unknown too.
    for (const QString& name : file.allKeys()) {
        const Key* key = FindKey(name);
        if (!key)
            throw SettingsError(QStringLiteral("settings file %1: unknown setting %2 (see --help)")
                                    .arg(path, name)
                                    .toStdString());
        // A value such as "a,b" arrives as a list of two and is joined to one text again, which is
        // the form the checks expect.
        const QVariant value = file.value(name);
        // The INI reader splits values at commas; none of ours is a list.
        const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',')
                                                                       : value.toString();
        merge.Set(*key, text, "settings file " + path);
    }
}

void ReadEnvironment(Merge& merge, const QProcessEnvironment& env)
{
    for (const QString& name : env.keys()) {
        // Variables without the prefix belong to others and are ignored. With the prefix, a name
        // must match a setting.
        if (!name.startsWith("DGX_APPSERVER_")) continue;
        // 14 is the length of the prefix DGX_APPSERVER_.
        const Key* key = FindKey(name.mid(14).toLower());
        // Comparing with the derived name enforces capitals: DGX_APPSERVER_port finds the key
        // port, but its proper name ends in PORT, so it is refused.
        if (!key || EnvName(*key) != name)
            throw SettingsError(QStringLiteral("environment variable %1 is no setting (see --help)")
                                    .arg(name)
                                    .toStdString());
        merge.Set(*key, env.value(name), "environment variable " + name);
    }
}

void RefusePasswordOnCommandLine(const QStringList& arguments)
{
    // Matching the start also catches the form with =value attached. The single dash is covered
    // because the parser takes it for a long option too.
    for (const QString& a : arguments)
        if (a.startsWith("--pg-password") || a.startsWith("-pg-password"))
            throw SettingsError(
                "the PostgreSQL password is not taken from the command line, where other users "
                "can read it; set pg_password in the settings file or DGX_APPSERVER_PG_PASSWORD, "
                "or use PGPASSWORD or ~/.pgpass");
}

}  // namespace

// Throws SettingsError for anything it cannot accept. Help, version and check return before a file
// or variable is read, so a broken configuration does not stop them, though a bad option still
// does.
Command ParseCommand(const QStringList& arguments, const QProcessEnvironment& environment)
{
    // Comes before the parser, which does not know this option and would answer with a general
    // error in place of the advice.
    RefusePasswordOnCommandLine(arguments);
    QCommandLineParser parser;
    // Makes -port mean --port. By default Qt would read it as the single letters p, o, r and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help("help"), version("version");
    const QCommandLineOption config("config", "", "FILE"), seedLarge("seed-large", "", "N");
    const QCommandLineOption check("check", "", "HOST:PORT");
    parser.addOptions({help, version, config, seedLarge, check});
    for (const Key& k : Keys())
        if (k.onCommandLine) parser.addOption(QCommandLineOption(FlagName(k), "", k.valueName));
    // parse() reports failure to the caller, whereas process() would print the error and end the
    // program itself.
    if (!parser.parse(arguments)) throw SettingsError(parser.errorText().toStdString() + " (see --help)");
    if (!parser.positionalArguments().isEmpty())
        throw SettingsError("unexpected argument " + parser.positionalArguments().first().toStdString() +
                            " (see --help)");

    Command command;
    if (parser.isSet(help)) {
        command.action = Command::Action::Help;
        return command;
    }
    if (parser.isSet(version)) {
        command.action = Command::Action::Version;
        return command;
    }
    // The probe reads no settings: it runs as anyone, beside a server configured by root.
    if (parser.isSet(check)) {
        command.action = Command::Action::Check;
        command.checkAddress = parser.value(check);
        return command;
    }

    Merge merge;
    // Set before any source is merged, so that each of them can replace it.
    merge.settings.sqlitePath = Home(environment, "XDG_DATA_HOME", "/.local/share") + "/dgx51200/appserver.db";
    if (parser.isSet(config)) {
        const QString path = parser.value(config);
        // A file named by the user must exist, while the two standard files below are optional.
        if (!QFileInfo::exists(path))
            throw SettingsError("settings file " + path.toStdString() + " (from --config) does not exist");
        command.settingsFiles << path;
    } else {
        // The system file comes first, so the user's own file overrides it key by key.
        for (const QString& path : {QStringLiteral("/etc/dgx51200/appserver.ini"),
                                    Home(environment, "XDG_CONFIG_HOME", "/.config") + "/dgx51200/appserver.ini"})
            if (QFileInfo(path).isFile()) command.settingsFiles << path;
    }
    for (const QString& path : command.settingsFiles) ReadFile(merge, path);
    ReadEnvironment(merge, environment);
    // Options go last and override everything before them. Only those actually given are applied.
    for (const Key& k : Keys())
        if (k.onCommandLine && parser.isSet(FlagName(k)))
            merge.Set(k, parser.value(FlagName(k)), "command line --" + FlagName(k));
    // Has to wait until all sources are merged: pg_host may stand in the file and database in the
    // environment. With pg_host alone PostgreSQL is chosen; with database=sqlite beside it SQLite
    // stays.
    if (!merge.databaseGiven && merge.postgresGiven) merge.settings.database = DatabaseKind::Postgresql;

    // Read after the merge because seeding works on the configured database, so the command
    // carries the full settings as well.
    if (parser.isSet(seedLarge)) {
        long long n = 0;
        // The upper bound also keeps the count within an int for the cast below.
        const QString problem = WholeNumber(parser.value(seedLarge), 1, 10'000'000, n);
        if (!problem.isEmpty())
            throw SettingsError("command line --seed-large: " + problem.toStdString());
        command.action = Command::Action::SeedLarge;
        command.seedClients = static_cast<int>(n);
    }
    command.settings = merge.settings;
    return command;
}

QString HelpText()
{
    QString text =
        "Usage: appserver [options]\n"
        "Application server of the returns report criteria screen: serves the server object\n"
        "DGX51200.rdmDevolucao over TCP from an SQLite or PostgreSQL database.\n\n"
        "Options:\n"
        "  --help              Show this text.\n"
        "  --version           Show the version.\n"
        "  --config FILE       Read settings from FILE instead of /etc/dgx51200/appserver.ini\n"
        "                      and $XDG_CONFIG_HOME/dgx51200/appserver.ini.\n"
        "  --seed-large N      Replace the data of the configured database with N clients and\n"
        "                      matching returns (for benchmarks), then exit.\n"
        "  --check HOST:PORT   Health probe: open DGX51200.rdmDevolucao on the server at\n"
        "                      HOST:PORT and list its branches; exit 0 when it answers, 1\n"
        "                      when not. Reads no settings.\n\n"
        "SIGTERM or SIGINT stops the server once the replies under way have gone out.\n\n"
        "Settings: each is a key of the settings file, an environment variable and an option;\n"
        "the environment overrides the file and the option overrides both.\n";
    // Generated from the table, so a new key shows up without a change here. The password's entry
    // gets its variable but no option.
    for (const Key& k : Keys()) {
        text += QStringLiteral("\n  %1\n      env %2").arg(k.name, EnvName(k));
        if (k.onCommandLine) text += QStringLiteral(", option --%1 %2").arg(FlagName(k), k.valueName);
        text += QStringLiteral("\n      default: %1\n      %2\n").arg(k.defaultShown, k.help);
    }
    return text;
}

}  // namespace appserver

#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace appserver {

enum class DatabaseKind { Sqlite, Postgresql };

// Everything the server can be told. Each key comes, weakest first, from its default, the
// settings file(s), the environment (DGX_APPSERVER_<KEY>) and the command line (--key).
struct Settings {
    QString host = "127.0.0.1";
    int port = 47512;  // 0: the system picks a free port
    int workers = 0;   // 0: one per processor core
    DatabaseKind database = DatabaseKind::Sqlite;
    QString sqlitePath;  // default under $XDG_DATA_HOME/dgx51200/
    QString pgHost;      // empty: left to libpq (PGHOST, then the local socket)
    QString pgPort;
    QString pgDbname;
    QString pgUser;
    std::string pgPassword;  // only from a settings file or the environment
    int callTimeoutMs = 30000;
    std::uint32_t maxFrameBytes = 64u * 1024u * 1024u;
    int idleTimeoutS = -1;  // 0: idle connections stay open; -1: the default for the address
    QString tlsCert;          // PEM certificate (chain) of the server; empty: no TLS
    QString tlsKey;           // its unencrypted PEM private key
    QString tokenHashesFile;  // SHA-256 (hex) of each accepted client token, one a line
    bool trustedNetwork = false;  // plain and open on an address other machines reach
    // A connection must have finished its TLS handshake and opened with a valid token by then.
    int openTimeoutMs = 5000;
    int maxUnopened = 2048;       // connections not yet opened, on the whole server
    int maxUnopenedPerPeer = 32;  // the same, from one address
    QStringList trustedBalancers; // addresses exempt from the per-address cap
    int memoryBudgetMib = 512;    // buffered request and reply bytes of all connections
};


struct Command {
    enum class Action { Serve, Help, Version, SeedLarge, Check };
    Action action = Action::Serve;
    Settings settings;
    int seedClients = 0;
    QString checkAddress;  // HOST:PORT of the server --check probes
    QStringList settingsFiles;  // the files that were read, for the start-up log
};

// A setting that cannot be used; the message names the key and where its value came from.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Command ParseCommand(const QStringList& arguments, const QProcessEnvironment& environment);
QString HelpText();

}  // namespace appserver

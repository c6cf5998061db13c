#include "database/DatabaseSetup.h"

#include "database/PostgresDatabase.h"
#include "database/Schema.h"
#include "seed/Seed.h"
#include "database/SqliteDatabase.h"
#include "Log.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace appserver {
namespace {

// The database holds the clients' registration numbers: what the server creates is its user's
// alone, whatever the umask it was started with. SQLite gives the -wal and -shm files the main
// file's mode, so an empty main file made here (an empty file is an empty database) sets theirs.
void CreatePrivately(const std::string& path)
{
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    for (std::size_t at = 1; at < folder.size(); ++at) {
        if (folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw DbError("cannot create the folder " + part + " for the SQLite database (setting sqlite_path): " +
                          std::strerror(errno));
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw DbError("cannot create the SQLite database " + path + " (setting sqlite_path): " + std::strerror(errno));
    } else {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            LogLine("warning: the SQLite database " + path +
                    " can be read by other users; chmod 600 it (with its -wal and -shm files)");
    }
}

std::unique_ptr<Connection> Open(const Settings& s, bool readOnly, bool create)
{
    if (s.database == DatabaseKind::Postgresql) {
        PostgresOptions o;
        o.host = s.pgHost.toStdString();
        o.port = s.pgPort.toStdString();
        o.dbname = s.pgDbname.toStdString();
        o.user = s.pgUser.toStdString();
        o.password = s.pgPassword;
        o.readOnly = readOnly;
        o.statementTimeoutMs = s.callTimeoutMs;
        return OpenPostgres(o);
    }
    SqliteOptions o;
    o.path = QFile::encodeName(s.sqlitePath).toStdString();
    if (create) CreatePrivately(o.path);
    o.create = create;
    o.readOnly = readOnly;
    o.busyTimeoutMs = s.callTimeoutMs;
    return OpenSqlite(o);
}

int TablesPresent(Connection& db)
{
    int present = 0;
    for (const char* table : {"FILIAL", "CLIENTE", "DEPARTAMENTO", "DEVOLUCAO"}) present += db.HasTable(table);
    return present;
}

}  // namespace

std::string PrepareDatabase(const Settings& settings)
{
    // Servers started together on a fresh database race to create it. DDL is transactional in
    // both databases, so a loser sees either no table or all four: its creation fails, and
    // once the winner has committed it finds the database made. Opening the file can meet the
    // winner's lock too (turning a new file to WAL needs the file alone), so it is retried alike;
    // so is a database server that is still starting. The first failure is said at once, so that
    // a wrong address or path does not look like a hung start.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kPrepareRetry;
    for (bool first = true;; first = false) {
        std::string partial;
        try {
            auto db = Open(settings, false, settings.database == DatabaseKind::Sqlite);
            const int present = TablesPresent(*db);
            if (present == 4) {
                Transaction transaction(*db);
                const std::string upgraded = UpgradeSchema(*db);
                transaction.Commit();
                return db->Describe() + (upgraded.empty() ? "" : " (" + upgraded + ")");
            }
            if (present == 0) {
                Transaction transaction(*db);
                CreateSchema(*db);
                SeedDemoData(*db, SeedOfClients(kDemoClients));
                transaction.Commit();
                return db->Describe() + " (created with demo data)";
            }
            partial = db->Describe();
        } catch (const DbError& e) {
            if (Clock::now() >= deadline) throw;
            if (first)
                LogLine(std::string("database: ") + e.what() + "; retrying for " +
                        std::to_string(kPrepareRetry.count()) + " s");
        }
        if (!partial.empty())
            throw DbError(partial + " holds only part of the tables FILIAL, CLIENTE, DEPARTAMENTO "
                          "and DEVOLUCAO; complete it, or remove it to have it created anew");
        QThread::msleep(250);
    }
}

std::string SeedLargeDatabase(const Settings& settings, int clients)
{
    auto db = Open(settings, false, settings.database == DatabaseKind::Sqlite);
    const bool complete = HasSchema(*db);
    Transaction transaction(*db);
    if (complete) {
        ClearData(*db);
        UpgradeSchema(*db);  // on the emptied table, which costs nothing to rebuild
    } else {
        CreateSchema(*db);
    }
    const SeedSize size = SeedOfClients(clients);
    SeedDemoData(*db, size);
    transaction.Commit();
    return db->Describe() + ": seeded " + std::to_string(size.clients) + " clients and " +
           std::to_string(size.returns) + " returns";
}

std::unique_ptr<Connection> OpenWorkerDatabase(const Settings& settings)
{
    return Open(settings, true, false);
}

}  // namespace appserver

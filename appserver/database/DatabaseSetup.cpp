#include "database/DatabaseSetup.h"

#include "database/PostgresDatabase.h"
#include "database/Schema.h"
#include "seed/Seed.h"
#include "database/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace appserver {
namespace {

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
    if (create) {
        const QString folder = QFileInfo(s.sqlitePath).absolutePath();
        if (!QDir().mkpath(folder))
            throw DbError("cannot create the folder " + folder.toStdString() + " for the SQLite database");
    }
    SqliteOptions o;
    o.path = QFile::encodeName(s.sqlitePath).toStdString();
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
    // winner's lock too (turning a new file to WAL needs the file alone), so it is retried alike.
    constexpr int kAttempts = 40;
    for (int attempt = 1;; ++attempt) {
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
        } catch (const DbError&) {
            if (attempt == kAttempts) throw;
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

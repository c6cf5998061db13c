#include "ServerSqlite.h"

#include "database/SqliteDatabase.h"

#include <stdexcept>
#include <vector>

namespace bench {
namespace {

// What a connection's reading depends on. Each is asked of the server's connection and set on
// ours to the same value; the journal mode is the file's own and comes with it.
const char* const kReadSettings[] = {"query_only", "mmap_size",    "cache_size",      "cache_spill",
                                     "busy_timeout", "temp_store", "automatic_index", "foreign_keys"};

std::string askServer(appserver::Connection& server, const std::string& name)
{
    auto statement = server.Prepare("PRAGMA " + name);
    statement->Reset();
    if (!statement->Step()) throw std::runtime_error("the server's connection gives no value for PRAGMA " + name);
    return std::string(statement->Text(0));
}

std::string askOurs(sqlite3* db, const std::string& name)
{
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

ServerSqlite::ServerSqlite(const std::string& path) : path_(path)
{
    // Opened first, by the server's code: it also makes SQLite's process-wide settings (no
    // memory statistics) before anything else here uses SQLite.
    const auto server = appserver::OpenSqlite({path, false, true});
    // The server's readers open the file for reading and writing and then refuse to write.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string message = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error(message);
    }
    for (const std::string name : kReadSettings) {
        const std::string value = askServer(*server, name);
        char* error = nullptr;
        if (sqlite3_exec(db_, ("PRAGMA " + name + " = " + value).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("cannot set PRAGMA " + name + " = " + value + " on " + path + ": " + message);
        }
        if (askOurs(db_, name) != value)
            throw std::runtime_error("PRAGMA " + name + " stays " + askOurs(db_, name) + " on " + path +
                                     " where the server's connection has " + value);
        settings_ += (settings_.empty() ? "" : "; ") + name + "=" + value;
    }
}

ServerSqlite::~ServerSqlite() { sqlite3_close_v2(db_); }

sqlite3_stmt* ServerSqlite::Prepare(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot prepare on " + path_ + ": " + sqlite3_errmsg(db_) + " in " + sql);
    return statement;
}

}  // namespace bench

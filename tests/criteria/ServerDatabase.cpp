/*
 * Gives the tests a second connection to the server's SQLite file, to run statements and read rows
 * as text. A scoped helper borrows that connection to rename a table away and back, so the
 * connection must outlive it. SQL failures are thrown as std::runtime_error carrying the
 * statement, except in the helper's destructor, which swallows them.
 */
#include "ServerDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

namespace dgx::test {

ServerDatabase::ServerDatabase(const std::string& path)
{
    // Without SQLITE_OPEN_CREATE a wrong path is an error instead of a new, empty database.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually returns a handle even when opening fails, and the destructor does not run
        // for a constructor that throws.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the server's database " + path + ": " + why);
    }
    // The server holds the file too; wait for its locks instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
}

ServerDatabase::~ServerDatabase() { sqlite3_close(db_); }

void ServerDatabase::Exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : sqlite3_errmsg(db_);
        // Freed only after its text was copied into why.
        sqlite3_free(error);
        throw std::runtime_error("SQL failed: " + sql + ": " + why);
    }
}

std::vector<std::vector<std::string>> ServerDatabase::Rows(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error("SQL failed: " + sql + ": " + sqlite3_errmsg(db_));
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    // Finalized before the throw below, so a failed step does not leak the statement.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error("SQL failed: " + sql + ": " + sqlite3_errmsg(db_));
    return rows;
}

TableAway::TableAway(ServerDatabase& db, const std::string& table, bool emptyReplacement)
    : db_(db), table_(table), replaced_(emptyReplacement)
{
    db_.Exec("ALTER TABLE " + table_ + " RENAME TO " + table_ + "_AWAY");
    // WHERE 0 matches no row, so only the columns are copied.
    if (replaced_) db_.Exec("CREATE TABLE " + table_ + " AS SELECT * FROM " + table_ + "_AWAY WHERE 0");
}

TableAway::~TableAway()
{
    try {
        if (replaced_) db_.Exec("DROP TABLE " + table_);
        db_.Exec("ALTER TABLE " + table_ + "_AWAY RENAME TO " + table_);
    } catch (const std::exception&) {
        // The next test starts its own server on a fresh database.
    }
}

}  // namespace dgx::test

/*
 * Runs SQL on an existing SQLite file: Rows prepares one statement, binds, steps and collects its
 * rows, Execute does the same and drops them, and a failed open, prepare or step throws.
 */
#include "TestDatabase.h"

#include <stdexcept>

TestDatabase::TestDatabase(const std::string& path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path + ": " + sqlite3_errmsg(db_));
    sqlite3_busy_timeout(db_, 10000);
}

TestDatabase::~TestDatabase() { sqlite3_close_v2(db_); }

std::vector<std::vector<std::string>> TestDatabase::Rows(const std::string& sql, const std::vector<std::string>& args)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot prepare " + sql + ": " + sqlite3_errmsg(db_));
    for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            // A NULL column comes back as a null pointer and is stored as "", so callers cannot
            // tell it from empty text.
            rows.back().emplace_back(text ? text : "");
        }
    }
    // Copied before the finalize, since the connection's message may change with the next call on
    // it.
    const std::string error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error("query failed: " + sql + ": " + error);
    return rows;
}

void TestDatabase::Execute(const std::string& sql, const std::vector<std::string>& args) { Rows(sql, args); }

/*
 * Runs single SQL statements, with bound text values, on an existing SQLite file over a connection
 * held for the object's lifetime. Rows prepares, checks, binds, steps and finalizes within one
 * call, so calls share only the connection. Execute is the same run with its rows dropped.
 */
#include "TestDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <stdexcept>

namespace dgx::test {

TestDatabase::TestDatabase(const std::string& path) : path_(path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open usually still leaves a handle, which holds the message and must be closed;
        // closing null does nothing.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the server's database " + path + ": " + why);
    }
    // The server holds the file too; wait for its locks instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
}

TestDatabase::~TestDatabase() { sqlite3_close_v2(db_); }

std::vector<std::vector<std::string>> TestDatabase::Rows(const std::string& sql, const std::vector<std::string>& args)
{
    const auto failed = [&](const std::string& why) {
        return std::runtime_error("SQL failed on " + path_ + ": " + sql + ": " + why);
    };
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
        throw failed(sqlite3_errmsg(db_));
    // tail points just past the first statement. "SELECT 1; ;" passes, while "SELECT 1; SELECT 2"
    // throws at the second S; a trailing SQL comment is refused too.
    for (const char* rest = tail; rest && *rest; ++rest)
        if (!std::isspace(static_cast<unsigned char>(*rest)) && *rest != ';') {
            sqlite3_finalize(stmt);
            throw failed("more than one statement; run each on its own");
        }
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(args.size())) {
        const int wanted = sqlite3_bind_parameter_count(stmt);
        sqlite3_finalize(stmt);
        throw failed(std::to_string(args.size()) + " values for " + std::to_string(wanted) + " placeholders");
    }
    // SQLite numbers placeholders from 1, hence i + 1.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].data(), static_cast<int>(args[i].size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            throw failed("value " + std::to_string(i + 1) + ": " + why);
        }
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            rows.back().emplace_back(text ? text : "");
        }
    }
    // Copied before sqlite3_finalize, as later calls on the connection may replace the message.
    const std::string error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw failed(error);
    return rows;
}

void TestDatabase::Execute(const std::string& sql, const std::vector<std::string>& args) { Rows(sql, args); }

}  // namespace dgx::test

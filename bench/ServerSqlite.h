#pragma once
#include <sqlite3.h>

#include <string>

// SQLite's own interface set up exactly as the server's request workers set up their
// connections, for baselines that read what the server reads: same open flags, and every
// setting that bears on reading (the file mapped, the page cache, the busy timeout, query only)
// copied from a connection the server's own code has just opened on the same file, so that a
// change there reaches the baselines without anyone remembering to copy it.
namespace bench {

class ServerSqlite {
public:
    explicit ServerSqlite(const std::string& path);  // throws std::runtime_error naming the file
    ~ServerSqlite();
    ServerSqlite(const ServerSqlite&) = delete;
    ServerSqlite& operator=(const ServerSqlite&) = delete;

    sqlite3* Handle() const { return db_; }
    // Prepared as the server prepares its statements (kept for many runs).
    sqlite3_stmt* Prepare(const std::string& sql);
    // The settings copied, as "name=value; ...", for the benchmark's output.
    const std::string& Settings() const { return settings_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::string settings_;
};

}  // namespace bench

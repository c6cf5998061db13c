#pragma once
// The server's SQLite file opened beside the running server: an expectation read from the data
// itself rather than from the screen, and changes that make the server answer differently.
#include <string>
#include <vector>

struct sqlite3;

namespace dgx::test {

class ServerDatabase {
public:
    // Throws std::runtime_error naming the file when it cannot be opened.
    explicit ServerDatabase(const std::string& path);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Runs statements; throws std::runtime_error with SQLite's message.
    void Exec(const std::string& sql);
    // The rows of a query, each column as UTF-8 text (null as empty text).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

// Takes a table away from the server while it lives, so that the server's queries on it fail
// and it refuses the calls that read it; replacement true puts an empty table of the same
// columns in its place instead, so that the calls answer with no rows.
class TableAway {
public:
    TableAway(ServerDatabase& db, const std::string& table, bool emptyReplacement);
    ~TableAway();
    TableAway(const TableAway&) = delete;
    TableAway& operator=(const TableAway&) = delete;

private:
    ServerDatabase& db_;
    std::string table_;
    bool replaced_;
};

}  // namespace dgx::test

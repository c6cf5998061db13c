#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

// The server's SQLite file opened by the test itself, to add rows and to compute what a
// report should hold without going through the server.
class TestDatabase {
public:
    explicit TestDatabase(const std::string& path);  // throws std::runtime_error
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Runs sql with the texts bound in order to its '?' and gives every row, each column as text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::vector<std::string>& args = {});
    void Execute(const std::string& sql, const std::vector<std::string>& args = {});

private:
    sqlite3* db_ = nullptr;
};

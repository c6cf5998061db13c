#pragma once
#include <string>
#include <vector>

struct sqlite3;

namespace dgx::test {

// The server's SQLite file opened by the test itself, beside the running server: rows added or
// taken away so that the server answers differently, and what an answer should hold computed
// from the data without going through the server. Values are always bound, never spliced into
// the SQL, so a code made of quotes reaches the database as it is.
class TestDatabase {
public:
    // Throws std::runtime_error naming the file when it cannot be opened.
    explicit TestDatabase(const std::string& path);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Runs one statement with the texts bound in order to its '?' and gives every row, each
    // column as UTF-8 text (null as empty text). Throws std::runtime_error with SQLite's message;
    // also when the values do not match the placeholders one for one, or when the SQL holds
    // more than one statement: SQLite would bind the missing ones as null and run the first
    // statement only, and the test would check less than it says.
    std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::vector<std::string>& args = {});
    void Execute(const std::string& sql, const std::vector<std::string>& args = {});

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace dgx::test

#pragma once
#include <string>
#include <vector>

namespace dgx::test {

class ServerProcess;

// The PostgreSQL the database tests run against, from DGX_TEST_PG_DBNAME and, as needed,
// DGX_TEST_PG_HOST, _PORT, _USER and _PASSWORD (what `tools/pg-test-server start` prints).
// Without DGX_TEST_PG_DBNAME there is none, and the tests that need one skip themselves.
struct TestPostgres {
    std::string host, port, dbname, user, password;

    static TestPostgres FromEnvironment();
    bool Given() const { return !dbname.empty(); }

    // Writes the server's settings file so that it serves from this database: database=postgresql
    // and a pg_ key for each value given (the server's defaults for the others). Throws
    // std::runtime_error naming the file when it cannot be written.
    void WriteSettings(const ServerProcess& server) const;

    // The same server and user, another database of it.
    TestPostgres WithDatabase(std::string name) const;

    // Runs one statement on this database, over a connection of the test's own, with the texts
    // bound in order to its $1, $2, ... and gives every row, each column as text (null as empty
    // text). Throws std::runtime_error with PostgreSQL's message.
    std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::vector<std::string>& args = {}) const;
    void Execute(const std::string& sql, const std::vector<std::string>& args = {}) const { Rows(sql, args); }
};

}  // namespace dgx::test

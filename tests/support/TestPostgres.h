#pragma once
#include <string>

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
};

}  // namespace dgx::test

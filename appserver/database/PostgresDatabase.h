#pragma once
#include "database/Database.h"

#include <memory>
#include <string>

namespace appserver {

// Empty fields are left to libpq, which then reads PGHOST, PGPASSWORD, ~/.pgpass and so on.
struct PostgresOptions {
    std::string host;
    std::string port;
    std::string dbname;
    std::string user;
    std::string password;  // secret: never logged, never in a message
    bool readOnly = false;
    int statementTimeoutMs = 30000;
};

std::unique_ptr<Connection> OpenPostgres(const PostgresOptions& options);

}  // namespace appserver

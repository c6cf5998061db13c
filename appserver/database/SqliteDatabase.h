#pragma once
#include "database/Database.h"

#include <memory>
#include <string>

namespace appserver {

struct SqliteOptions {
    std::string path;
    bool create = false;    // create the file when absent (schema and seed follow)
    bool readOnly = false;  // the request workers only read
    int busyTimeoutMs = 30000;
};

std::unique_ptr<Connection> OpenSqlite(const SqliteOptions& options);

}  // namespace appserver

#include "TestPostgres.h"

#include "ServerProcess.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace dgx::test {

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

TestPostgres TestPostgres::FromEnvironment()
{
    return {Env("DGX_TEST_PG_HOST"), Env("DGX_TEST_PG_PORT"), Env("DGX_TEST_PG_DBNAME"), Env("DGX_TEST_PG_USER"),
            Env("DGX_TEST_PG_PASSWORD")};
}

void TestPostgres::WriteSettings(const ServerProcess& server) const
{
    const std::string path = server.SettingsFile();
    std::ofstream file(path);
    file << "database=postgresql\n";
    const std::pair<const char*, const std::string*> keys[] = {
        {"pg_host", &host}, {"pg_port", &port}, {"pg_dbname", &dbname}, {"pg_user", &user}, {"pg_password", &password}};
    for (const auto& [key, value] : keys)
        if (!value->empty()) file << key << "=" << *value << "\n";
    file.close();
    if (!file) throw std::runtime_error("cannot write the server's settings file " + path);
}

}  // namespace dgx::test

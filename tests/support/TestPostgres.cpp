/*
 * Carries the connection values of a PostgreSQL database and uses them in two ways: written to the
 * server's settings file, or to run a statement directly. An empty value means not given and is
 * left out in both. Rows opens a new connection for each call, so session state such as an open
 * transaction does not carry over to the next.
 */
#include "TestPostgres.h"

#include "ServerProcess.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace dgx::test {

namespace {

// An unset variable and an empty one both give an empty string.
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
    // Opening truncates the file, so settings written earlier are replaced.
    std::ofstream file(path);
    file << "database=postgresql\n";
    const std::pair<const char*, const std::string*> keys[] = {
        {"pg_host", &host}, {"pg_port", &port}, {"pg_dbname", &dbname}, {"pg_user", &user}, {"pg_password", &password}};
    for (const auto& [key, value] : keys)
        if (!value->empty()) file << key << "=" << *value << "\n";
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    file.close();
    if (!file) throw std::runtime_error("cannot write the server's settings file " + path);
}

TestPostgres TestPostgres::WithDatabase(std::string name) const
{
    TestPostgres other = *this;
    other.dbname = std::move(name);
    return other;
}

std::vector<std::vector<std::string>> TestPostgres::Rows(const std::string& sql,
                                                         const std::vector<std::string>& args) const
{
    // Two parallel lists, as PQconnectdbParams wants them, each ended by a null. The values point
    // into this object's strings.
    std::vector<const char*> keys, values;
    const std::pair<const char*, const std::string*> given[] = {
        {"host", &host}, {"port", &port}, {"dbname", &dbname}, {"user", &user}, {"password", &password}};
    for (const auto& [key, value] : given)
        if (!value->empty()) {
            keys.push_back(key);
            values.push_back(value->c_str());
        }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Declared before the result, so it is destroyed after it. PQfinish is due even when the
    // connection failed.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdbParams(keys.data(), values.data(), 0), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the test PostgreSQL database " + dbname + ": " +
                                 PQerrorMessage(conn.get()));
    std::vector<const char*> params;
    for (const std::string& a : args) params.push_back(a.c_str());
    // The null type list leaves the parameter types to the server, and the final 0 asks for
    // results as text.
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(conn.get(), sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr, nullptr, 0),
        &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    // A statement that returns no rows, such as a plain INSERT, ends with PGRES_COMMAND_OK and
    // gives an empty list.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL refused \"" + sql + "\": " + PQresultErrorMessage(result.get()));
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(PQntuples(result.get())));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < PQnfields(result.get()); ++c)
            rows[r].emplace_back(PQgetvalue(result.get(), static_cast<int>(r), c));
    return rows;
}

}  // namespace dgx::test

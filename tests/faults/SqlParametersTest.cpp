// A code is only ever a value: rows whose codes and names are made of SQL are planted in the
// database, and each method finds exactly them, as a plain value would, and changes nothing.
#include "ServerProcess.h"
#include "SharedServer.h"
#include "TestDatabase.h"
#include "TestPostgres.h"
#include "WireClient.h"
#include "core/Cp1252.h"

#include <gtest/gtest.h>

#include <memory>

using dgx::test::TestPostgres;
using pf::Variant;

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const pf::DataPacket& p, std::initializer_list<const char*> fields)
{
    Rows rows;
    for (std::size_t r = 0; r < p.RowCount(); ++r) {
        rows.emplace_back();
        for (const char* f : fields) rows.back().emplace_back(pf::toUtf8(std::string(p.Text(r, p.FieldIndex(f)))));
    }
    return rows;
}

bool Holds(const Rows& rows, const std::vector<std::string>& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Codes fit their columns (4 for branches, 3 for departments) and are made of SQL.
const Rows kPlantedBranches = {
    {"1'--", "Filial'; DROP TABLE FILIAL; --"},
    {"';--", "Filial\" OR \"1\"=\"1"},
    {"%", "Filial % coringa"},
    {"_", "Filial _ coringa"},
    {"' OR", "Filial ' OR '1'='1"},
};
// In code order, as the department list comes.
const Rows kPlantedDepartments = {{"1'--", "%", "Depto %"},
                                  {"1'--", "0'1", "Depto'); DELETE FROM DEPTO;--"}};
const std::vector<std::string> kPlantedClient = {"F", "123.456.789-09", "C' OR '1'='1", "Cliente'; DELETE FROM CLIENTE; --"};

class SqlParameters : public dgx::test::SharedServer<SqlParameters> {
protected:
    static void SetUpTestSuite()
    {
        SharedServer::SetUpTestSuite();
        dgx::test::TestDatabase db(server_->DatabasePath());
        for (const auto& b : kPlantedBranches) db.Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", b);
        for (const auto& d : kPlantedDepartments)
            db.Execute("INSERT INTO DEPARTAMENTO (CDFILIAL, CDDEPTO, NMDEPTO) VALUES (?, ?, ?)", d);
        db.Execute("INSERT INTO CLIENTE (IDTPIJURCLIE, NRINSJURCLIE, CDCLIENTE, NMCLIENTE) VALUES (?, ?, ?, ?)",
                   kPlantedClient);
    }
    void SetUp() override
    {
        client_ = Connect();
        ASSERT_TRUE(client_->Open().ok);
    }

    static Rows Counts()
    {
        return dgx::test::TestDatabase(server_->DatabasePath())
            .Rows("SELECT (SELECT COUNT(*) FROM FILIAL), (SELECT COUNT(*) FROM CLIENTE),"
                  " (SELECT COUNT(*) FROM DEPARTAMENTO), (SELECT COUNT(*) FROM DEVOLUCAO)");
    }
    pf::DataPacket Packet(const char* method, std::vector<Variant> args = {})
    {
        return AcceptedPacket(client_->Call(method, std::move(args)));
    }

    std::unique_ptr<WireClient> client_;
};

TEST_F(SqlParameters, ABranchCodeMadeOfSqlFindsExactlyItsOwnBranchAndDepartments)
{
    const Rows before = Counts();
    for (const auto& branch : kPlantedBranches) {
        SCOPED_TRACE(branch[0]);
        const Variant code(pf::cp(branch[0]));
        EXPECT_EQ(RowsOf(Packet("getVd_Filial", {code}), {"CDFILIAL", "NMFILIAL"}), Rows{branch});
        Rows expected;
        for (const auto& d : kPlantedDepartments)
            if (d[0] == branch[0]) expected.push_back({d[1], d[2]});
        const pf::wire::Response departments = client_->Call("GetDepPesq", {code});
        EXPECT_EQ(RowsOf(AcceptedPacket(departments), {"CDDEPTO", "NMDEPTO"}), expected);
        EXPECT_EQ(departments.byRef, std::vector<Variant>{code});
    }
    // What a query built from text would make of these finds nothing as a value.
    for (const char* nearMiss : {"1", "1'", "1'-", "'", "%%", "__", "' OR '1'='1"}) {
        SCOPED_TRACE(nearMiss);
        EXPECT_EQ(Packet("getVd_Filial", {Variant(nearMiss)}).RowCount(), 0u);
        EXPECT_EQ(Packet("GetDepPesq", {Variant(nearMiss)}).RowCount(), 0u);
    }
    EXPECT_EQ(Counts(), before);
}

TEST_F(SqlParameters, ListsCarryCodesAndNamesMadeOfSqlAsTheyAre)
{
    const Rows before = Counts();
    const Rows branches = RowsOf(Packet("getFiliPesq"), {"CDFILIAL", "NMFILIAL"});
    EXPECT_EQ(branches.size(), 12u + kPlantedBranches.size());
    for (const auto& b : kPlantedBranches) EXPECT_TRUE(Holds(branches, b)) << b[0];

    const Rows clients = RowsOf(Packet("GetCliePesq"), {"IDTPIJURCLIE", "NRINSJURCLIE", "CDCLIENTE", "NMCLIENTE"});
    EXPECT_EQ(std::to_string(clients.size()), before[0][1]);
    EXPECT_TRUE(Holds(clients, kPlantedClient));
    EXPECT_EQ(Counts(), before);
}

// A NUL would end a code early wherever a driver reads it as a C string; no code holds one.
TEST_F(SqlParameters, ACodeHoldingANulIsRefusedNotCutShort)
{
    const std::string withNul = std::string("0001") + '\0' + "' OR '1'='1";
    for (const char* method : {"getVd_Filial", "GetDepPesq"}) {
        SCOPED_TRACE(method);
        const std::string message = RefusalMessage(client_->Call(method, {Variant(withNul)}));
        EXPECT_NE(message.find("NUL"), std::string::npos) << message;
        EXPECT_EQ(Packet("getVd_Filial", {Variant("0001")}).RowCount(), 1u);
    }
}

// The same on PostgreSQL, whose driver takes parameters as C strings; only where one is given.
TEST(SqlParametersOnPostgres, ACodeHoldingANulIsRefusedNotCutShort)
{
    const TestPostgres postgres = TestPostgres::FromEnvironment();
    if (!postgres.Given()) GTEST_SKIP() << "DGX_TEST_PG_DBNAME is not set";
    dgx::test::ServerProcess server;
    postgres.WriteSettings(server);
    server.Start();
    WireClient client(server.Host(), server.Port());
    ASSERT_TRUE(client.Open().ok);
    const std::string withNul = std::string("0001") + '\0' + "x";
    for (const char* method : {"getVd_Filial", "GetDepPesq"}) {
        SCOPED_TRACE(method);
        const pf::wire::Response r = client.Call(method, {Variant(withNul)});
        EXPECT_FALSE(r.ok) << "a code cut short at its NUL would find branch 0001's rows";
    }
}

}  // namespace

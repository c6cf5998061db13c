// The four methods of DGX51200.rdmDevolucao against a real server on a fresh demo database.
#include "SharedServer.h"
#include "TaxIdCheck.h"
#include "TestDatabase.h"
#include "WireClient.h"

#include "core/Cp1252.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using pf::Variant;

namespace {

// The static Query uses server_, so the server belongs to the class and not to a single test,
// while SetUp opens a new client for each test. The tests only read the data or try to change it
// in vain; one that really changed it could upset the others.
class ServerMethods : public dgx::test::SharedServer<ServerMethods> {
protected:
    void SetUp() override { client_ = OpenClient(); }

    pf::DataPacket Packet(const std::string& method, std::vector<Variant> args = {})
    {
        return AcceptedPacket(client_->Call(method, std::move(args)));
    }
    // Packet texts are in Windows-1252. They are converted to UTF-8 here so that they can be
    // compared with the literals in this file, such as "Matriz São Paulo".
    static std::string Text(const pf::DataPacket& p, std::size_t row, const char* field)
    {
        return pf::toUtf8(p.Text(row, p.FieldIndex(field)));
    }
    // Rows of a query on the server's database, read past the server.
    static std::vector<std::vector<std::string>> Query(const std::string& sql, const std::string& arg = {})
    {
        // An empty arg means that the statement has no parameter, so an empty text cannot be bound
        // through this helper.
        return dgx::test::TestDatabase(server_->DatabasePath())
            .Rows(sql, arg.empty() ? std::vector<std::string>{} : std::vector<std::string>{arg});
    }

    std::unique_ptr<WireClient> client_;
};

struct FieldCase {
    const char* method;
    std::vector<Variant> args;
    std::vector<std::pair<const char*, int>> fields;  // name, size; all text fields
};

TEST_F(ServerMethods, EachMethodAnswersWithItsDatasetsFieldLayout)
{
    const FieldCase cases[] = {
        {"getVd_Filial", {Variant("0001")}, {{"CDFILIAL", 4}, {"NMFILIAL", 30}}},
        {"getFiliPesq", {}, {{"CDFILIAL", 4}, {"NMFILIAL", 30}}},
        {"GetCliePesq", {},
         {{"IDMARCADO", 1}, {"NRINSJURCLIE", 20}, {"CDCLIENTE", 21}, {"NMCLIENTE", 50}, {"IDTPIJURCLIE", 1}}},
        {"GetDepPesq", {Variant("0001")}, {{"IDMARCADO", 1}, {"CDDEPTO", 3}, {"NMDEPTO", 30}}},
        // An empty answer keeps its layout.
        {"getVd_Filial", {Variant("9999")}, {{"CDFILIAL", 4}, {"NMFILIAL", 30}}},
        {"GetDepPesq", {Variant("9999")}, {{"IDMARCADO", 1}, {"CDDEPTO", 3}, {"NMDEPTO", 30}}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.method);
        const pf::DataPacket packet = Packet(c.method, c.args);
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(packet.Fields().size(), c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(packet.Fields()[i].name, c.fields[i].first);
            EXPECT_EQ(packet.Fields()[i].type, pf::FieldType::String) << c.fields[i].first;
            EXPECT_EQ(packet.Fields()[i].size, c.fields[i].second) << c.fields[i].first;
        }
    }
}

TEST_F(ServerMethods, BranchLookupFindsExactlyTheBranchAsked)
{
    const pf::DataPacket first = Packet("getVd_Filial", {Variant("0001")});
    ASSERT_EQ(first.RowCount(), 1u);
    EXPECT_EQ(Text(first, 0, "CDFILIAL"), "0001");
    EXPECT_EQ(Text(first, 0, "NMFILIAL"), "Matriz São Paulo");

    const pf::DataPacket twelfth = Packet("getVd_Filial", {Variant("0012")});
    ASSERT_EQ(twelfth.RowCount(), 1u);
    EXPECT_EQ(Text(twelfth, 0, "CDFILIAL"), "0012");
}

TEST_F(ServerMethods, UnknownBranchIsAnEmptyPacketNotARefusal)
{
    // Codes as the screen may send them before or without fitting.
    for (const char* code : {"9999", "1", "", "0000", " 0001", "0001 ", "00001"}) {
        SCOPED_TRACE(code);
        // The match is exact: "1" is not padded to 0001, and neither " 0001" nor "0001 " is
        // trimmed to it. Packet goes through AcceptedPacket, so the answer must also be an
        // accepted one.
        EXPECT_EQ(Packet("getVd_Filial", {Variant(code)}).RowCount(), 0u);
    }
}

TEST_F(ServerMethods, BranchListHoldsTheTwelveBranchesInCodeOrder)
{
    const pf::DataPacket list = Packet("getFiliPesq");
    ASSERT_EQ(list.RowCount(), 12u);
    for (std::size_t r = 0; r < 12; ++r) {
        char code[8];
        // Row 0 must hold 0001 and row 11 must hold 0012, which checks the order and the absence
        // of gaps together.
        std::snprintf(code, sizeof code, "%04zu", r + 1);
        EXPECT_EQ(Text(list, r, "CDFILIAL"), code);
        EXPECT_FALSE(Text(list, r, "NMFILIAL").empty());
    }
}

TEST_F(ServerMethods, ClientListHoldsBothPersonTypesUnmarkedWithValidRegistrations)
{
    const pf::DataPacket list = Packet("GetCliePesq");
    ASSERT_GE(list.RowCount(), 1000u);
    std::set<std::string> codes;
    std::size_t natural = 0, legal = 0, accented = 0;
    for (std::size_t r = 0; r < list.RowCount(); ++r) {
        const std::string type = Text(list, r, "IDTPIJURCLIE");
        const std::string number = Text(list, r, "NRINSJURCLIE");
        const std::string name = Text(list, r, "NMCLIENTE");
        EXPECT_EQ(Text(list, r, "IDMARCADO"), "N");
        if (type == "F") {
            ++natural;
            EXPECT_TRUE(IsValidCpf(number)) << number;
        } else {
            // Anything but F lands here, so the type is checked as well: an unknown letter fails
            // instead of being counted silently as legal.
            ++legal;
            EXPECT_EQ(type, "J");
            EXPECT_TRUE(IsValidCnpj(number)) << number;
        }
        // insert() reports false in second when the code is already in the set.
        EXPECT_TRUE(codes.insert(Text(list, r, "CDCLIENTE")).second) << "repeated client code";
        EXPECT_FALSE(name.empty());
        // In UTF-8 every byte of a character outside ASCII is 0x80 or above. The loop variable is
        // unsigned because a plain char may be signed, and then no byte would ever reach 0x80. The
        // break counts a name once, however many accents it has.
        for (unsigned char c : name)
            if (c >= 0x80) {
                ++accented;
                break;
            }
    }
    // Without these minimums the checks per row would also pass on a list with a single person
    // type or with no accents.
    EXPECT_GT(natural, 100u);
    EXPECT_GT(legal, 100u);
    EXPECT_GT(accented, 100u) << "names should carry Portuguese accents";
}

TEST_F(ServerMethods, DepartmentListEchoesItsBranchAndHoldsOnlyThatBranchsDepartments)
{
    // Collects each branch's list as one element. Equal lists collapse into one, so a size of 1 at
    // the end means that all four branches gave the same departments.
    std::set<std::vector<std::vector<std::string>>> distinct;
    for (const char* branch : {"0001", "0002", "0007", "0012"}) {
        SCOPED_TRACE(branch);
        const pf::wire::Response response = client_->Call("GetDepPesq", {Variant(branch)});
        // The branch comes back as the by-reference argument, besides the result.
        ASSERT_EQ(response.byRef, std::vector<Variant>{Variant(branch)});
        const pf::DataPacket list = AcceptedPacket(response);
        const auto expected = Query(
            "SELECT CDDEPTO, NMDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = ? ORDER BY CDDEPTO", branch);
        // Two empty lists would be equal and prove nothing, so the branch must have departments.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(list.RowCount(), expected.size());
        std::vector<std::vector<std::string>> got;
        for (std::size_t r = 0; r < list.RowCount(); ++r) {
            EXPECT_EQ(Text(list, r, "IDMARCADO"), "N");
            got.push_back({Text(list, r, "CDDEPTO"), Text(list, r, "NMDEPTO")});
        }
        // The comparison includes the order, so the server must also sort by CDDEPTO.
        EXPECT_EQ(got, expected);
        distinct.insert(got);
    }
    EXPECT_GT(distinct.size(), 1u) << "every branch has the same departments: the branch is not used";
}

TEST_F(ServerMethods, CodesWithSqlMetacharactersAreValuesAndChangeNothing)
{
    // One row with four counts, so a single comparison before and after covers every table the
    // attempts could have touched.
    const char* countAll =
        "SELECT (SELECT COUNT(*) FROM FILIAL), (SELECT COUNT(*) FROM CLIENTE),"
        " (SELECT COUNT(*) FROM DEPARTAMENTO), (SELECT COUNT(*) FROM DEVOLUCAO)";
    const auto before = Query(countAll);
    // Pasted into a quoted SQL literal, 1' OR '1'='1 would make the condition true for every
    // branch and return all twelve. Bound as a value, it is just a code that no branch has. The
    // lone % would find every branch if the lookup used LIKE.
    for (const char* code : {"1' OR '1'='1", "0001' OR '1'='1", "0001'; DELETE FROM FILIAL; --",
                             "0001\" OR \"1\"=\"1", "%", "' UNION SELECT CDCLIENTE, NMCLIENTE FROM CLIENTE --"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Packet("getVd_Filial", {Variant(code)}).RowCount(), 0u);
        const pf::wire::Response departments = client_->Call("GetDepPesq", {Variant(code)});
        EXPECT_EQ(AcceptedPacket(departments).RowCount(), 0u);
        // The code has to come back unchanged, with its quotes neither doubled nor removed.
        EXPECT_EQ(departments.byRef, std::vector<Variant>{Variant(code)});
    }
    EXPECT_EQ(Query(countAll), before);
    EXPECT_EQ(Packet("getFiliPesq").RowCount(), 12u);
}

TEST_F(ServerMethods, ConnectionsAreLoggedWithTheirPeer)
{
    const std::string log = server_->Log();
    // SetUp has already opened a connection, so the log holds at least one such line. The text
    // stops at the colon because the client's port differs from run to run.
    EXPECT_NE(log.find("open 127.0.0.1:"), std::string::npos) << log;
}

}  // namespace

/*
 * Checks how a report definition is read from JSON, turned into query parameters, found by its
 * code and saved again. The fixture writes small files into a temporary directory, and the loader
 * is judged by the definition it gives or by the message of the exception it throws. The later
 * tests load the definition shipped with the program, so an edit to that JSON that renames,
 * retypes or reorders its parameters fails here.
 */
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "reportkit/ReportDefinition.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// GoogleTest builds a new fixture for each test, so each has its own directory, deleted with the
// fixture; no test sees another's files.
class ReportDefinitionTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        // The stream is a temporary, flushed and closed at the end of this statement, so the file
        // is complete before its path is returned. Writing the same name again replaces the
        // earlier content.
        std::ofstream(path) << content;
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ReportDefinitionTest, ReadsDeclaredParametersAndTypes)
{
    // The type names vary on purpose: "datetime" in lower case is still a date-time, and P_NOTYPE,
    // which gives no type, becomes a string parameter.
    const auto path = write("R1.json", R"({"code": "R1", "title": "Devoluções",
        "params": [{"name": "P_CDFILIAL", "type": "String"},
                   {"name": "P_INIDTENTRSAID", "type": "datetime"},
                   {"name": "P_QT", "type": "Integer"},
                   {"name": "P_NOTYPE"}],
        "columns": [{"field": "CDFILIAL"}]})");
    const pf::ReportDefinition def = pf::LoadReportDefinition(path);
    EXPECT_EQ(def.code, "R1");
    // The JSON is UTF-8 while texts in memory are Windows-1252, so the expected title has to be
    // converted before the two can be equal.
    EXPECT_EQ(def.title, pf::cp("Devoluções"));
    EXPECT_EQ(def.path, path);
    EXPECT_EQ(def.columns.size(), 1u);
    EXPECT_TRUE(def.groups.empty());

    // The parameters come in the order of the JSON list and all start null; the screen's handler
    // fills them later. The loop below relies on the asserted count of 4 to index without running
    // past the end.
    const pf::TParams params = def.MakeParams();
    ASSERT_EQ(params.Count(), 4);
    const std::pair<const char*, pf::TFieldType> expected[] = {
        {"P_CDFILIAL", pf::TFieldType::ftString},
        {"P_INIDTENTRSAID", pf::TFieldType::ftDateTime},
        {"P_QT", pf::TFieldType::ftInteger},
        {"P_NOTYPE", pf::TFieldType::ftString},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(params[i].Name(), expected[i].first);
        EXPECT_EQ(params[i].DataType(), expected[i].second);
        EXPECT_TRUE(params[i].IsNull());
    }
}

TEST_F(ReportDefinitionTest, AFaultyFileGivesAMessageNamingTheFileAndTheFault)
{
    struct Case {
        const char* label;
        const char* content;
        // Only a fragment is compared, so the wording around it can change; the fragment has to
        // name the key, the type or the entry at fault. Entries are numbered from 1, so the first
        // parameter is reported as "nº 1".
        const char* fault;  // a part of the message, UTF-8
    };
    const Case cases[] = {
        {"malformed", R"({"code": "R", "params": [)", "JSON malformado"},
        {"not an object", R"([1, 2])", "objeto"},
        {"no code", R"({"params": []})", "'code'"},
        {"code with a path", R"({"code": "../R"})", "'code'"},
        {"params not a list", R"({"code": "R", "params": {}})", "'params'"},
        {"entry not an object", R"({"code": "R", "params": ["P_X"]})", "parâmetro nº 1"},
        {"entry without name", R"({"code": "R", "params": [{"type": "String"}]})", "'name'"},
        {"empty name", R"({"code": "R", "params": [{"name": ""}]})", "'name' vazio"},
        {"unknown type", R"({"code": "R", "params": [{"name": "P_X", "type": "Memo"}]})", "tipo 'Memo'"},
        {"repeated name", R"({"code": "R", "params": [{"name": "P_X"}, {"name": "p_x"}]})",
         "declarado duas vezes"},
        {"columns not a list", R"({"code": "R", "columns": 3})", "'columns'"},
        {"column without field", R"({"code": "R", "columns": [{"caption": "X"}]})", "coluna nº 1: 'field'"},
        {"column too narrow", R"({"code": "R", "columns": [{"field": "X", "width": 1}]})", "'width'"},
        {"total not a Boolean", R"({"code": "R", "columns": [{"field": "X", "total": "sim"}]})", "'total'"},
        {"group without field", R"({"code": "R", "groups": [{}]})", "grupo nº 1"},
        {"range without its end", R"({"code": "R", "criteria": [{"caption": "C", "kind": "range", "from": "P_A"}]})",
         "'to'"},
        {"unknown criterion kind", R"({"code": "R", "criteria": [{"caption": "C", "kind": "set"}]})", "'kind'"},
        {"source without method", R"({"code": "R", "source": {"server": "A.b"}})", "'method'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One file name serves all the cases, each overwriting the last; the trace label, not the
        // path, tells which one failed.
        const auto path = write("bad.json", c.content);
        try {
            pf::LoadReportDefinition(path);
            ADD_FAILURE() << "no error";
        } catch (const pf::Exception& e) {
            // The message is converted to UTF-8 because the expected fragments are UTF-8 literals;
            // "parâmetro nº 1" would not be found in the Windows-1252 bytes.
            const std::string msg = pf::toUtf8(e.message());
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
        }
    }
}

TEST_F(ReportDefinitionTest, AMissingFileIsNamed)
{
    const std::string path = dir.path().toStdString() + "/NADA.json";
    try {
        pf::LoadReportDefinition(path);
        FAIL() << "no error";
    } catch (const pf::Exception& e) {
        EXPECT_NE(e.message().find(path), std::string::npos);
    }
}

TEST_F(ReportDefinitionTest, CodesNeverLeaveTheReportDirectory)
{
    // The only file in the directory, so DGX513 below is a well-formed code with no definition:
    // the search answers nullopt there and does not throw.
    write("DGX512.json", R"({"code": "DGX512"})");
    const std::string d = dir.path().toStdString();
    EXPECT_EQ(pf::FindReportDefinition(d, "DGX512"), d + "/DGX512.json");
    // A directory given with a trailing slash must not yield a doubled one, since the paths are
    // compared as plain text.
    EXPECT_EQ(pf::FindReportDefinition(d + "/", "DGX512"), d + "/DGX512.json");
    EXPECT_EQ(pf::FindReportDefinition(d, "DGX513"), std::nullopt);
    // An empty directory finds nothing, so a code is not looked up in the current directory or at
    // the root by accident.
    EXPECT_EQ(pf::FindReportDefinition("", "DGX512"), std::nullopt);
    // Anything with a separator, a dot or a space is refused, and so is an empty code. "../DGX512"
    // would otherwise climb out of the directory. The search reports these as not found, while
    // building the path throws, so a caller of the latter has to expect the exception.
    for (const char* code : {"", "../DGX512", "a/b", "DGX 512", "DGX512.json"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(pf::IsValidReportCode(code));
        EXPECT_EQ(pf::FindReportDefinition(d, code), std::nullopt);
        EXPECT_THROW(pf::ReportDefinitionPath(d, code), pf::Exception);
    }
}

// The definition shipped with the screen declares the twelve query parameters the criteria
// screen fills, with dates as date-times.
TEST(ShippedDefinitionTest, DGX512DeclaresTheTwelveParameters)
{
    // The macro has to be a string literal, since it is joined to the file name by the compiler.
    const pf::ReportDefinition def = pf::LoadReportDefinition(DGX_REPORTS_SOURCE_DIR "/DGX512.json");
    EXPECT_EQ(def.code, "DGX512");
    const std::pair<const char*, pf::TFieldType> expected[] = {
        {"P_CDFILIAL", pf::TFieldType::ftString},       {"P_CDFILIPEDORC", pf::TFieldType::ftString},
        {"P_INIORCA", pf::TFieldType::ftString},        {"P_FINORCA", pf::TFieldType::ftString},
        {"P_TNRORCAEVENTO", pf::TFieldType::ftString},  {"P_INIDTENTRSAID", pf::TFieldType::ftDateTime},
        {"P_FINDTENTRSAID", pf::TFieldType::ftDateTime}, {"P_TDTENTRSAID", pf::TFieldType::ftString},
        {"P_CDCLIENTE", pf::TFieldType::ftString},      {"P_TCDCLIENTE", pf::TFieldType::ftString},
        {"P_CDDEPTO", pf::TFieldType::ftString},        {"P_TCDDEPTO", pf::TFieldType::ftString},
    };
    // Asserted before the loop because the loop indexes both lists together; names are compared by
    // position, so a change of order fails too.
    ASSERT_EQ(def.params.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(def.params[i].name, expected[i].first);
        EXPECT_EQ(def.params[i].type, expected[i].second);
    }
}

TEST_F(ReportDefinitionTest, TheShippedDefinitionDeclaresEveryCriterionAndSurvivesBeingSaved)
{
    const pf::ReportDefinition def = pf::LoadReportDefinition(DGX_REPORTS_SOURCE_DIR "/DGX512.json");
    EXPECT_EQ(def.params.size(), 12u);
    EXPECT_EQ(def.source.serverName, "DGX51200.rdmDevolucao");
    ASSERT_EQ(def.groups.size(), 2u);
    // Departments by code, their clients by name: the order the server is asked for.
    std::vector<std::string> order;
    // The two groups contribute the first fields and the row's date comes last. NMCLIENTE stands
    // before CDCLIENTE so that clients run by name, with the code separating two clients who share
    // one.
    for (const pf::ReportSort& s : def.RowOrder()) order.push_back(s.field);
    EXPECT_EQ(order, (std::vector<std::string>{"CDDEPTO", "NMCLIENTE", "CDCLIENTE", "DTENTRSAID"}));

    const std::string copy = dir.path().toStdString() + "/copy.json";
    pf::SaveReportDefinition(def, copy);
    const pf::ReportDefinition back = pf::LoadReportDefinition(copy);
    // Comparing the JSON of both covers whatever the writer puts out, but a field the writer
    // forgets would be absent on both sides. Title and empty text are therefore compared directly
    // as well.
    EXPECT_EQ(pf::ReportDefinitionJson(back), pf::ReportDefinitionJson(def));
    EXPECT_EQ(back.title, def.title);
    EXPECT_EQ(back.emptyText, def.emptyText);
}

}  // namespace

// The demo data and the large seed, read back from real SQLite files.
#include "database/DatabaseSetup.h"
#include "RunProgram.h"
#include "ServerProcess.h"
#include "database/SqliteDatabase.h"
#include "WireClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Opens its own connection for each call and closes it on return, so nothing stays open between
// checks. A null is written as "<null>" to keep it apart from an empty text.
Rows Query(const std::string& path, const std::string& sql)
{
    auto db = appserver::OpenSqlite({path, false, true, 5000});
    auto stmt = db->Prepare(sql);
    Rows rows;
    while (stmt->Step()) {
        rows.emplace_back();
        for (int c = 0; c < stmt->ColumnCount(); ++c) rows.back().emplace_back(stmt->IsNull(c) ? "<null>" : stmt->Text(c));
    }
    return rows;
}

// The first column of the first row; at() throws when the query gives no row, which fails the test
// instead of reading past the end.
std::string Scalar(const std::string& path, const std::string& sql) { return Query(path, sql).at(0).at(0); }

// Each test gets a folder of its own, deleted with the fixture. SettingsFor sets the SQLite path
// alone and leaves the other settings at their defaults.
class Seed : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }
    appserver::Settings SettingsFor(const std::string& path) const
    {
        appserver::Settings s;
        s.sqlitePath = QString::fromStdString(path);
        return s;
    }
    QTemporaryDir dir_;
};

const char* kTables[] = {"FILIAL", "CLIENTE", "DEPARTAMENTO", "DEVOLUCAO"};

TEST_F(Seed, DemoDataIsTheSameOnEveryFirstStart)
{
    // The folders a and b do not exist yet, so PrepareDatabase has to make them as well as the
    // files.
    const std::string a = Path("a/demo.db"), b = Path("b/demo.db");
    EXPECT_NE(appserver::PrepareDatabase(SettingsFor(a)).find("created"), std::string::npos);
    appserver::PrepareDatabase(SettingsFor(b));
    for (const char* table : kTables) {
        SCOPED_TRACE(table);
        const std::string all = std::string("SELECT * FROM ") + table + " ORDER BY 1, 2";
        EXPECT_EQ(Query(a, all), Query(b, all));
    }
}

TEST_F(Seed, DemoDataHasTheShapeTheScreenAndTheReportExpect)
{
    const std::string db = Path("demo.db");
    appserver::PrepareDatabase(SettingsFor(db));
    // Count, lowest and highest code are joined into one text: twelve branches, from 0001 to 0012.
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) || ' ' || MIN(CDFILIAL) || ' ' || MAX(CDFILIAL) FROM FILIAL"), "12 0001 0012");
    EXPECT_GE(std::stoi(Scalar(db, "SELECT COUNT(*) FROM CLIENTE")), 2000);
    EXPECT_GE(std::stoi(Scalar(db, "SELECT COUNT(*) FROM DEVOLUCAO")), 2000);
    // Each query counts the rows that break a rule, so every result must be 0. GLOB '*[^0-9]*'
    // matches a text with at least one character that is not a digit, such as 12a4. date() gives
    // null for a text that is no date and cuts off a time of day, so comparing its result with the
    // column also finds values that carry a time.
    const Rows shapeChecks = {
        // Every branch has departments of three-character codes.
        {Scalar(db, "SELECT COUNT(*) FROM FILIAL f WHERE NOT EXISTS (SELECT 1 FROM DEPARTAMENTO d WHERE d.CDFILIAL = f.CDFILIAL)")},
        {Scalar(db, "SELECT COUNT(*) FROM DEPARTAMENTO WHERE length(CDDEPTO) <> 3")},
        // Registration numbers: digits only, 11 for a natural person, 14 for a legal one.
        {Scalar(db, "SELECT COUNT(*) FROM CLIENTE WHERE NOT ((IDTPIJURCLIE = 'F' AND length(NRINSJURCLIE) = 11)"
                    " OR (IDTPIJURCLIE = 'J' AND length(NRINSJURCLIE) = 14)) OR NRINSJURCLIE GLOB '*[^0-9]*'")},
        // Names fit their fields (characters, not bytes).
        {Scalar(db, "SELECT COUNT(*) FROM CLIENTE WHERE length(NMCLIENTE) > 50 OR length(CDCLIENTE) > 21")},
        {Scalar(db, "SELECT COUNT(*) FROM DEPARTAMENTO WHERE length(NMDEPTO) > 30")},
        // Returns: ten-digit budget numbers, dates as days, and clients that exist.
        {Scalar(db, "SELECT COUNT(*) FROM DEVOLUCAO WHERE length(NRORCA) <> 10 OR NRORCA GLOB '*[^0-9]*'")},
        {Scalar(db, "SELECT COUNT(*) FROM DEVOLUCAO WHERE date(DTENTRSAID) IS NULL OR date(DTENTRSAID) <> DTENTRSAID")},
        {Scalar(db, "SELECT COUNT(*) FROM DEVOLUCAO d WHERE NOT EXISTS (SELECT 1 FROM CLIENTE c WHERE c.CDCLIENTE = d.CDCLIENTE)")},
        {Scalar(db, "SELECT COUNT(*) FROM DEVOLUCAO WHERE QTDEVOLVIDA <= 0 OR VRDEVOLVIDO <= 0")},
    };
    // The number in the message is the position in shapeChecks, counted from 0; adding a check in
    // the middle shifts those after it.
    for (std::size_t i = 0; i < shapeChecks.size(); ++i) EXPECT_EQ(shapeChecks[i][0], "0") << "check " << i;
}

TEST_F(Seed, ExistingDatabaseIsUsedAsItIs)
{
    const std::string db = Path("demo.db");
    appserver::PrepareDatabase(SettingsFor(db));
    {
        // Deleting one branch's returns leaves a mark that a new seeding would erase. The inner
        // block closes this connection before PrepareDatabase opens the file again.
        auto writer = appserver::OpenSqlite({db, false, false, 5000});
        writer->Execute("DELETE FROM DEVOLUCAO WHERE CDFILIAL = '0003'");
    }
    EXPECT_EQ(appserver::PrepareDatabase(SettingsFor(db)).find("created"), std::string::npos);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM DEVOLUCAO WHERE CDFILIAL = '0003'"), "0");
}

TEST_F(Seed, DatabaseWithPartOfTheTablesIsRefused)
{
    const std::string db = Path("partial.db");
    {
        // Only one of the four tables exists, so the file is neither new nor complete. The error
        // has to name DEVOLUCAO, one of the tables it lacks.
        auto writer = appserver::OpenSqlite({db, true, false, 5000});
        writer->Execute("CREATE TABLE FILIAL (CDFILIAL VARCHAR(4))");
    }
    try {
        appserver::PrepareDatabase(SettingsFor(db));
        // Reached only if nothing was thrown. An exception of another type is not caught here, and
        // GoogleTest reports it as a failure.
        FAIL() << "a half-made database was accepted";
    } catch (const appserver::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("DEVOLUCAO"), std::string::npos) << e.what();
    }
}

TEST_F(Seed, LargeSeedReplacesTheDataAndIsServed)
{
    dgx::test::ServerProcess server;
    const std::string config = Path("empty.ini");
    // The temporary stream creates an empty file and closes it at once, so the settings that
    // matter come from the command line.
    std::ofstream{config};
    const std::string appserver = dgx::test::ServerProcess::Executable("appserver");
    // Both rounds write to the same file. If the second added to the first, the count below would
    // be 10000 and not 5000.
    for (int round = 0; round < 2; ++round) {  // the second round replaces the first
        const ProgramRun run = RunProgram(
            {appserver, "--config", config, "--sqlite-path", server.DatabasePath(), "--seed-large", "5000"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_EQ(Scalar(server.DatabasePath(), "SELECT COUNT(*) FROM CLIENTE"), "5000");
    EXPECT_GE(std::stoi(Scalar(server.DatabasePath(), "SELECT COUNT(*) FROM DEVOLUCAO")), 5000);

    // The server starts only after both seeding runs have ended, on the file they filled.
    server.Start();
    WireClient client(server.Host(), server.Port());
    ASSERT_TRUE(client.Open().ok);
    EXPECT_EQ(AcceptedPacket(client.Call("GetCliePesq")).RowCount(), 5000u);
}

}  // namespace

#include "database/Schema.h"

#include <string>

namespace appserver {
namespace {

// Portable DDL: both SQLite and PostgreSQL take these types as written.
constexpr const char* kTables[] = {
    "CREATE TABLE FILIAL ("
    " CDFILIAL VARCHAR(4) NOT NULL PRIMARY KEY,"
    " NMFILIAL VARCHAR(30) NOT NULL)",

    "CREATE TABLE CLIENTE ("
    " CDCLIENTE VARCHAR(21) NOT NULL PRIMARY KEY,"
    " NMCLIENTE VARCHAR(50) NOT NULL,"
    " IDTPIJURCLIE CHAR(1) NOT NULL CHECK (IDTPIJURCLIE IN ('F', 'J')),"
    " NRINSJURCLIE VARCHAR(20) NOT NULL UNIQUE)",

    // The client list is read in name order, from the index alone.
    "CREATE INDEX CLIENTE_NMCLIENTE ON CLIENTE (NMCLIENTE, CDCLIENTE, NRINSJURCLIE, IDTPIJURCLIE)",

    "CREATE TABLE DEPARTAMENTO ("
    " CDFILIAL VARCHAR(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " CDDEPTO VARCHAR(3) NOT NULL,"
    " NMDEPTO VARCHAR(30) NOT NULL,"
    " PRIMARY KEY (CDFILIAL, CDDEPTO))",

    // One return of goods: the budget it belongs to, when the goods went out, for whom, which
    // department took them back, how many and for how much. The budget number is compared in
    // byte order ({byte}: the database's byte collation), so that its index serves the report's
    // budget range whatever the database's own collation.
    "CREATE TABLE DEVOLUCAO ("
    " CDFILIAL VARCHAR(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " NRORCA VARCHAR(10) COLLATE {byte} NOT NULL,"
    " CDFILIPEDORC VARCHAR(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " DTENTRSAID DATE NOT NULL,"
    " CDCLIENTE VARCHAR(21) NOT NULL REFERENCES CLIENTE (CDCLIENTE),"
    " CDDEPTO VARCHAR(3) NOT NULL,"
    " QTDEVOLVIDA INTEGER NOT NULL,"
    " VRDEVOLVIDO NUMERIC(14, 2) NOT NULL,"
    " PRIMARY KEY (CDFILIAL, NRORCA),"
    " FOREIGN KEY (CDFILIAL, CDDEPTO) REFERENCES DEPARTAMENTO (CDFILIAL, CDDEPTO))",

    "CREATE INDEX DEVOLUCAO_DTENTRSAID ON DEVOLUCAO (CDFILIAL, DTENTRSAID)",
    "CREATE INDEX DEVOLUCAO_CDCLIENTE ON DEVOLUCAO (CDCLIENTE)",
};

// The returns report's index, which a database made before it gets at the server's setup. The
// report reads a branch's returns by department, then client name, then date. No index of the
// returns can give the clients' names, but this one gives the departments in order, so that
// the database sorts each department's rows apart rather than the whole branch's at once; and
// it holds the ordering branch, the client and the date, tested without reading the row.
constexpr const char* kReportIndex = "DEVOLUCAO_CDDEPTO";
constexpr const char* kReportIndexSql =
    "CREATE INDEX DEVOLUCAO_CDDEPTO ON DEVOLUCAO (CDFILIAL, CDDEPTO, CDFILIPEDORC, CDCLIENTE, DTENTRSAID)";

// The statement with the database's byte collation in place of "{byte}".
std::string WithByteCollation(Connection& db, std::string sql)
{
    const std::string mark = "{byte}";
    if (const auto at = sql.find(mark); at != std::string::npos) sql.replace(at, mark.size(), db.ByteCollation());
    return sql;
}

}  // namespace

void CreateSchema(Connection& db)
{
    for (const char* sql : kTables) db.Execute(WithByteCollation(db, sql));
    db.Execute(kReportIndexSql);
}

namespace {

// The budget numbers' byte order, or an empty text when the column has it already.
std::string UpgradeBudgetCollation(Connection& db)
{
    // Databases made before budget numbers were compared in byte order have NRORCA in the
    // database's collation, which on PostgreSQL may be linguistic: the primary key's index then
    // cannot serve a byte-order range, and each budget range reads the whole branch. Declaring
    // the column "C" rebuilds that index once (about 0.3 s for 130,000 returns) and changes no
    // value. SQLite's columns are in byte order unless declared otherwise.
    if (db.ColumnInByteOrder("DEVOLUCAO", "NRORCA")) return {};
    try {
        db.Execute(WithByteCollation(db, "ALTER TABLE DEVOLUCAO ALTER COLUMN NRORCA TYPE VARCHAR(10) COLLATE {byte}"));
    } catch (const DbError& e) {
        throw DbError("cannot declare the budget number DEVOLUCAO.NRORCA in byte order (COLLATE " +
                      std::string(db.ByteCollation()) + ") in " + db.Describe() + ": " + e.what() +
                      "; run the server once as the owner of the table, or recreate the table with that collation");
    }
    return "budget numbers (DEVOLUCAO.NRORCA) now compared in byte order";
}

// The report's index, created where it is missing: what was done, or an empty text. Building it
// reads the returns once (about 0.2 s for 130,000) and changes no value.
std::string AddReportIndex(Connection& db)
{
    if (db.HasIndex(kReportIndex)) return {};
    try {
        db.Execute(kReportIndexSql);
    } catch (const DbError& e) {
        throw DbError(std::string("cannot create the report's index ") + kReportIndex + " in " + db.Describe() +
                      ": " + e.what() + "; run the server once as the owner of the tables, or create it with: " +
                      kReportIndexSql);
    }
    return std::string("report index ") + kReportIndex + " created";
}

}  // namespace

std::string UpgradeSchema(Connection& db)
{
    // One step, in the caller's transaction: a database is either brought up to date whole or
    // left as it was.
    const std::string collation = UpgradeBudgetCollation(db);
    const std::string index = AddReportIndex(db);
    return collation + (collation.empty() || index.empty() ? "" : "; ") + index;
}

bool HasSchema(Connection& db)
{
    for (const char* table : {"FILIAL", "CLIENTE", "DEPARTAMENTO", "DEVOLUCAO"})
        if (!db.HasTable(table)) return false;
    return true;
}

void ClearData(Connection& db)
{
    for (const char* table : {"DEVOLUCAO", "DEPARTAMENTO", "CLIENTE", "FILIAL"})
        db.Execute(std::string("DELETE FROM ") + table);
}

}  // namespace appserver

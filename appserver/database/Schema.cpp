#include "database/Schema.h"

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
    // department took them back, how many and for how much.
    "CREATE TABLE DEVOLUCAO ("
    " CDFILIAL VARCHAR(4) NOT NULL REFERENCES FILIAL (CDFILIAL),"
    " NRORCA VARCHAR(10) NOT NULL,"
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

}  // namespace

void CreateSchema(Connection& db)
{
    for (const char* sql : kTables) db.Execute(sql);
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

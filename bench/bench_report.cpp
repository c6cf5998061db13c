// The returns report: from asking the server for its rows until the first page is shown in the
// preview, against the server reading the same rows from the database; and the memory the
// shown report holds, against the rows' text bytes, at each size. Shared by both sides: the
// file the server serves, the connection's settings (ServerSqlite copies them from a connection
// the server's own code opens: the file mapped, as the server's readers map it), the query's
// text as the server makes it for these criteria (columns, joins, bound branch codes, order),
// prepared once, and every text of every row read.
#include "Measure.h"
#include "PaintProbe.h"
#include "ReportSetup.h"
#include "ServerSqlite.h"

#include "basescreen/ReportPreview.h"
#include "basescreen/ReportFetch.h"
#include "basescreen/ReportProgress.h"
#include "core/Cp1252.h"
#include "core/FreedMemory.h"
#include "reportkit/ReportDefinition.h"
#include "reportkit/ReportDocument.h"

#include <QApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message + " in " + sql);
    }
}

// A copy of a seeded database whose first `rows` returns all belong to branch 0001 (its
// department 001, ordered from there), so that one report holds exactly that many rows.
void prepare(const std::string& from, const std::string& to, long rows)
{
    QFile::remove(QString::fromStdString(to));
    if (!QFile::copy(QString::fromStdString(from), QString::fromStdString(to)))
        throw std::runtime_error("cannot copy " + from + " to " + to);
    sqlite3* db = nullptr;
    if (sqlite3_open(to.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + to);
    exec(db, "PRAGMA journal_mode = DELETE");
    exec(db, "BEGIN");
    exec(db, "DELETE FROM DEVOLUCAO WHERE rowid NOT IN (SELECT rowid FROM DEVOLUCAO ORDER BY rowid LIMIT " +
                 std::to_string(rows) + ")");
    exec(db, "UPDATE DEVOLUCAO SET CDFILIAL = '0001', CDFILIPEDORC = '0001', CDDEPTO = '001', "
             "NRORCA = printf('%010d', rowid)");
    exec(db, "COMMIT");
    exec(db, "ANALYZE");
    sqlite3_close(db);
}

// The report's query as the server makes it for the criteria below (both branches bound, no
// other restriction), its columns in the server's order.
const char* const kColumnSql[][2] = {
    {"CDFILIAL", "D.CDFILIAL"},     {"NMFILIAL", "F.NMFILIAL"},       {"NRORCA", "D.NRORCA"},
    {"CDFILIPEDORC", "D.CDFILIPEDORC"}, {"DTENTRSAID", "D.DTENTRSAID"}, {"CDCLIENTE", "D.CDCLIENTE"},
    {"NMCLIENTE", "C.NMCLIENTE"},   {"CDDEPTO", "D.CDDEPTO"},         {"NMDEPTO", "P.NMDEPTO"},
    {"QTDEVOLVIDA", "D.QTDEVOLVIDA"}, {"VRDEVOLVIDO", "D.VRDEVOLVIDO"}};

std::string columnSql(const std::string& field)
{
    for (const auto& [name, sql] : kColumnSql)
        if (field == name) return sql;
    throw std::runtime_error("the report sorts by " + field + ", which the benchmark's query does not read");
}

std::string reportSql(const pf::ReportDefinition& def)
{
    std::string sql = "SELECT ";
    bool first = true;
    for (const auto& [field, column] : kColumnSql) {
        sql += std::string(first ? "" : ", ") + column;
        first = false;
    }
    sql += " FROM DEVOLUCAO D JOIN FILIAL F ON F.CDFILIAL = D.CDFILIAL JOIN CLIENTE C ON C.CDCLIENTE = D.CDCLIENTE"
           " JOIN DEPARTAMENTO P ON P.CDFILIAL = D.CDFILIAL AND P.CDDEPTO = D.CDDEPTO"
           " WHERE D.CDFILIAL = ? AND D.CDFILIPEDORC = ? ORDER BY ";
    for (const pf::ReportSort& s : def.RowOrder()) sql += columnSql(s.field) + (s.descending ? " DESC, " : ", ");
    return sql + "D.CDFILIAL, D.NRORCA";
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_report --prepare --clients-db FILE --returns-db FILE --rows N\n"
                  "    writes a copy of a seeded database whose branch 0001 holds N returns;\n"
                  "bench_report --host H --port P --returns-db FILE --rows N --report-dir DIR [--runs R]\n"
                  "    asks the server (serving that copy) for the report until its first page is shown in\n"
                  "    the preview, against reading the same rows from the database with the server's SQLite\n"
                  "    settings. QT_QPA_PLATFORM=offscreen.");
        return 0;
    }
    const long rows = std::stol(bench::Option(argc, argv, "--rows", "0"));
    const std::string returnsDb = bench::Option(argc, argv, "--returns-db");
    try {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == "--prepare") {
                prepare(bench::Option(argc, argv, "--clients-db"), returnsDb, rows);
                return 0;
            }
        const std::string reports = bench::Option(argc, argv, "--report-dir");
        const int runs = std::stoi(bench::Option(argc, argv, "--runs", rows >= 100000 ? "5" : "11"));
        // The base screen asks the server the client's settings name.
        qputenv("DGX_SERVER_HOST", QByteArray::fromStdString(bench::Option(argc, argv, "--host", "127.0.0.1")));
        qputenv("DGX_SERVER_PORT", QByteArray::fromStdString(bench::Option(argc, argv, "--port", "47512")));
        pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
        QApplication app(argc, argv);
        const pf::ReportDefinition def = pf::LoadReportDefinition(reports + "/DGX512.json");
        const pf::TParams params = bench::ReportParams(def);
        const QPageLayout page = bench::ReportPage();
        pf::ReportPreview* preview = nullptr;
        std::size_t heldBytes = 0, heapBefore = 0, textBytes = 0;
        long reportRows = 0;
        bench::WindowPaintProbe shown([&](QWidget* window) { return preview && window == preview; },
                                      [&] {
                                          heldBytes = bench::HeapInUse() - heapBefore;
                                          preview->reject();
                                      });
        const auto ours = [&] {
            heapBefore = bench::HeapInUse();
            shown.Arm();
            const auto start = bench::Clock::now();
            pf::ReportProgress progress(nullptr, "DGX512");  // as the base screen shows it
            // With the criteria's names, as the base screen asks for the report.
            pf::CriteriaNames names;
            auto data = std::make_shared<const pf::DataPacket>(pf::FetchReportRows(def, params, progress, &names));
            progress.Close();
            pf::ReportDocument document(def, data, bench::ReportHeaderOf(def, params, *data, names), page);
            while (document.PageCount() < 1) document.LayOut(4000);  // as the base screen does
            pf::ReportPreview window(document, nullptr);
            preview = &window;
            window.exec();
            preview = nullptr;
            reportRows = static_cast<long>(data->RowCount());
            textBytes = 0;
            for (std::size_t r = 0; r < data->RowCount(); ++r)
                for (std::size_t c = 0; c < data->Fields().size(); ++c) textBytes += data->Text(r, c).size();
            return std::chrono::duration<double, std::milli>(shown.Shown() - start).count();
        };
        bench::ServerSqlite db(returnsDb);
        sqlite3_stmt* query = db.Prepare(reportSql(def));
        std::printf("  SQLite as the server reads it: %s\n", db.Settings().c_str());
        {
            sqlite3_stmt* plan = db.Prepare("EXPLAIN QUERY PLAN " + reportSql(def));
            for (int p = 1; p <= 2; ++p) sqlite3_bind_text(plan, p, "0001", 4, SQLITE_STATIC);
            while (sqlite3_step(plan) == SQLITE_ROW)
                std::printf("  query plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
            sqlite3_finalize(plan);
        }
        long read = 0;
        const auto baseline = [&] {
            const auto start = bench::Clock::now();
            sqlite3_reset(query);
            for (int p = 1; p <= 2; ++p) sqlite3_bind_text(query, p, "0001", 4, SQLITE_STATIC);
            const int columns = sqlite3_column_count(query);
            std::size_t bytes = 0;
            long n = 0;
            while (sqlite3_step(query) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    if (sqlite3_column_text(query, c)) bytes += static_cast<std::size_t>(sqlite3_column_bytes(query, c));
                ++n;
            }
            read = n + static_cast<long>(bytes * 0);
            return bench::MsSince(start);
        };
        bench::Alternate(1, ours, baseline);
        const auto [o, b] = bench::Alternate(runs, ours, baseline);
        sqlite3_finalize(query);
        if (reportRows != rows || read != rows)
            throw std::runtime_error("the report holds " + std::to_string(reportRows) + " rows and the query read " +
                                     std::to_string(read) + ", expected " + std::to_string(rows));
        bench::Report({"report: first page shown in the preview", rows, o, b, "ms", bench::Goal::AtMost, 1.3,
                       bench::JudgedAt(rows)});
        std::printf("  the report's own part (first page less the query): %.1f ms, %.2f us per row\n", o - b,
                    (o - b) * 1000.0 / static_cast<double>(rows));
        std::printf("  report held %zu bytes while shown (%.0f per row), rows' text %zu bytes\n", heldBytes,
                    static_cast<double>(heldBytes) / rows, textBytes);
        bench::Report({"report memory while shown vs rows' text bytes", rows, heldBytes / 1e6, textBytes / 1e6, "MB",
                       bench::Goal::AtMost, 3.0, false});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    return 0;
}

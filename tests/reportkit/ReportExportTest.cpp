// The report's exports read back: the CSV as bytes, the XLSX with a real reader (openpyxl).
#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/Exceptions.h"
#include "reportkit/ReportCsv.h"
#include "reportkit/ReportExport.h"
#include "reportkit/ReportXlsx.h"

#include "XlsxReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// One row of test data in reading order, group fields first. The packet's fields stand in another
// order, so Packet() picks the members one by one.
struct Row {
    const char* dept;
    const char* deptName;
    const char* client;
    const char* name;
    const char* budget;
    int qty;
    double value;
};

// The fields of the returns report, in the server's order, minus the branch.
pf::DataPacket Packet(const std::vector<Row>& rows)
{
    pf::PacketWriter w({{"NRORCA", pf::FieldType::String, 10},
                        {"DTENTRSAID", pf::FieldType::Date, 0},
                        {"CDCLIENTE", pf::FieldType::String, 21},
                        {"NMCLIENTE", pf::FieldType::String, 50},
                        {"CDDEPTO", pf::FieldType::String, 3},
                        {"NMDEPTO", pf::FieldType::String, 30},
                        {"QTDEVOLVIDA", pf::FieldType::Integer, 0},
                        {"VRDEVOLVIDO", pf::FieldType::Float, 0}});
    for (const Row& r : rows) {
        // The writer takes values by position, so these calls must follow the field list above
        // exactly: budget number first, department after client. Swapping two text fields would go
        // unnoticed here and only show as values in the wrong columns.
        w.AddText(r.budget);
        // Dereferenced without a check because the date is a valid constant. It is 5 March 2024,
        // expected as 05/03/2024 in the CSV and 2024-03-05 in the workbook.
        w.AddDate(*pf::EncodeDate(2024, 3, 5));
        w.AddText(r.client);
        w.AddText(r.name);
        w.AddText(r.dept);
        w.AddText(r.deptName);
        w.AddInt(r.qty);
        w.AddFloat(r.value);
    }
    // Encoding and decoding again gives the tests the same kind of packet the report reads from
    // bytes, not one put together by hand.
    return pf::DataPacket::Decode(w.Finish());
}

// Department (code and name) and client (code, named by a hidden column) as groups, as report
// DGX512 has them.
pf::ReportDefinition Definition()
{
    pf::ReportDefinition d;
    d.code = "T1";
    // Each column gives field, caption, width in millimetres, whether it is printed and whether it
    // is totalled. NMCLIENTE is hidden but still lends its caption "Nome do cliente" to the client
    // group's name in the exports.
    d.columns = {{"DTENTRSAID", pf::cp("Data de saída"), 25, true, false},
                 {"NRORCA", pf::cp("Orçamento"), 25, true, false},
                 {"NMCLIENTE", pf::cp("Nome do cliente"), 40, false, false},
                 {"QTDEVOLVIDA", "Quantidade", 20, true, true},
                 {"VRDEVOLVIDO", "Valor", 25, true, true}};
    // Each group gives its key field, the field with its name, the field it is sorted by and its
    // title. Departments sort by code and clients by name, so "-Zé" comes before "Ana" although
    // the rows arrive the other way round.
    d.groups = {{"CDDEPTO", "NMDEPTO", "CDDEPTO", "Departamento"}, {"CDCLIENTE", "NMCLIENTE", "NMCLIENTE", "Cliente"}};
    return d;
}

// Out of order on purpose, and chosen for the awkward cases: names beginning with '=' and '-', one
// with a semicolon and quotes, codes with leading zeros, and client 00000007 in both departments,
// where it must form two separate groups.
const std::vector<Row> kRows = {
    {"002", "Compras", "00000007", "=HYPERLINK(\"http://x\")", "0066600481", 1, 10.0},
    {"001", "Vendas", "00001962", "Ana", "0000000012", 2, 20.5},
    {"001", "Vendas", "00001962", "Ana", "0000000013", 3, 30.25},
    {"001", "Vendas", "00000007", "-Zé; \"o\"", "0000000014", 4, 1234.5},
};

std::string readFile(const std::string& path)
{
    // Binary mode keeps the byte order mark and the CR LF line ends as written, so the comparison
    // is byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ReportExport, EveryFieldGoesOutGroupFieldsFirst)
{
    const pf::DataPacket data = Packet(kRows);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    std::vector<std::string> captions;
    for (const pf::ExportColumn& c : pf::ExportColumns(rows)) captions.push_back(pf::toUtf8(c.caption));
    // Group codes and names first (a name without a column of its own takes its group's title),
    // then the definition's columns, hidden ones included, each once.
    EXPECT_EQ(captions, (std::vector<std::string>{"Departamento", "Departamento (nome)", "Cliente", "Nome do cliente",
                                                  "Data de saída", "Orçamento", "Quantidade", "Valor"}));
}

TEST(ReportExport, TheCsvHasEveryFieldAndGuardsTextsThatWouldRunAsFormulas)
{
    const pf::DataPacket data = Packet(kRows);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("r.csv")).toStdString();
    pf::WriteReportCsv(rows, path);
    // Departments by code, clients by name; a name beginning with '=' or '-' gets a leading "'",
    // numbers never do.
    EXPECT_EQ(readFile(path),
              "\xEF\xBB\xBF"
              "Departamento;Departamento (nome);Cliente;Nome do cliente;Data de saída;Orçamento;Quantidade;Valor\r\n"
              "001;Vendas;00000007;\"'-Zé; \"\"o\"\"\";05/03/2024;0000000014;4;1234,50\r\n"
              "001;Vendas;00001962;Ana;05/03/2024;0000000012;2;20,50\r\n"
              "001;Vendas;00001962;Ana;05/03/2024;0000000013;3;30,25\r\n"
              "002;Compras;00000007;\"'=HYPERLINK(\"\"http://x\"\")\";05/03/2024;0066600481;1;10,00\r\n");
    // No directory can be created under /proc, even by root, so opening the file fails whoever
    // runs the test.
    EXPECT_THROW(pf::WriteReportCsv(rows, "/proc/nao-existe/r.csv"), pf::Exception);
}

TEST(ReportExport, TheXlsxKeepsCodesAsTextNumbersAsNumbersAndTotalsWithTheirValues)
{
    const pf::DataPacket data = Packet(kRows);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    pf::ReportHeader header;
    header.title = pf::cp("Relatório de teste");
    header.screenCode = "TST00001";
    header.reportCode = "T1";
    header.issued = "05/03/2024 10:00";
    header.criteria = {{"Filial", pf::cp("0001 - Matriz São Paulo")}, {"Clientes", "Todos"}};
    // Singular and plural of what a row is. With four rows the total line has to use the plural:
    // "Total geral (4 devoluções)".
    header.rowOne = pf::cp("devolução");
    header.rowMany = pf::cp("devoluções");
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("r.xlsx")).toStdString();
    pf::WriteReportXlsx(rows, header, path);
    // Hidden files are listed too, so a temporary file whose name begins with a dot would also be
    // caught.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.xlsx")})
        << "a temporary file was left behind";

    const QJsonArray sheets = dgx::test::ReadXlsx(path);
    ASSERT_EQ(sheets.size(), 3);
    const QJsonObject data0 = sheets[0].toObject();
    EXPECT_EQ(data0[QStringLiteral("name")].toString().toStdString(), "Devoluções");
    EXPECT_EQ(data0[QStringLiteral("frozen")].toString().toStdString(), "A2");
    // One title row and four data rows over eight columns give A1:H5; the total line stays
    // outside, so filtering and sorting do not touch it.
    EXPECT_EQ(data0[QStringLiteral("filter")].toString().toStdString(), "A1:H5");
    const QJsonArray r = data0[QStringLiteral("rows")].toArray();
    // Each cell is read back with its kind in front: "s:" for text, "n:" for a number, "d:" for a
    // date and "f:" for a formula, followed by the value stored with it. A code such as 001 must
    // come back as "s:001"; as a number it would lose its zeros.
    EXPECT_EQ(dgx::test::XlsxRow(r, 0), (std::vector<std::string>{"s:Departamento", "s:Departamento (nome)", "s:Cliente",
                                                       "s:Nome do cliente", "s:Data de saída", "s:Orçamento",
                                                       "s:Quantidade", "s:Valor"}));
    // Text cells carry no guard: a spreadsheet never runs a text cell.
    EXPECT_EQ(dgx::test::XlsxRow(r, 1), (std::vector<std::string>{"s:001", "s:Vendas", "s:00000007", "s:-Zé; \"o\"", "d:2024-03-05",
                                                       "s:0000000014", "n:4", "n:1234.5"}));
    EXPECT_EQ(dgx::test::XlsxRow(r, 4), (std::vector<std::string>{"s:002", "s:Compras", "s:00000007", "s:=HYPERLINK(\"http://x\")",
                                                       "d:2024-03-05", "s:0066600481", "n:1", "n:10"}));
    ASSERT_GE(r.size(), 7);
    // Index 6 is spreadsheet row 7, apart from the data that ends in row 5. SUBTOTAL with 9 sums
    // only the rows a filter leaves visible. The stored results, 4 + 2 + 3 + 1 = 10 and 1234.5 +
    // 20.5 + 30.25 + 10 = 1295.25, let a reader that does not calculate still show the totals.
    EXPECT_EQ(dgx::test::XlsxRow(r, 6), (std::vector<std::string>{"s:Total geral (4 devoluções)", "", "", "", "", "",
                                                       "f:=SUBTOTAL(9,G2:G5)=10", "f:=SUBTOTAL(9,H2:H5)=1295.25"}));

    const QJsonArray totals = sheets[1].toObject()[QStringLiteral("rows")].toArray();
    EXPECT_EQ(sheets[1].toObject()[QStringLiteral("name")].toString().toStdString(), "Totais");
    ASSERT_EQ(totals.size(), 6);  // the titles, two departments, three clients
    // Level title, code, name, number of rows, then the totals. Department 001 has three rows: 4 +
    // 2 + 3 = 9 pieces and 1234.5 + 20.5 + 30.25 = 1285.25. Its two clients follow it and add up
    // to the same figures.
    EXPECT_EQ(dgx::test::XlsxRow(totals, 1), (std::vector<std::string>{"s:Departamento", "s:001", "s:Vendas", "n:3", "n:9", "n:1285.25"}));
    EXPECT_EQ(dgx::test::XlsxRow(totals, 2), (std::vector<std::string>{"s:Cliente", "s:00000007", "s:-Zé; \"o\"", "n:1", "n:4", "n:1234.5"}));
    EXPECT_EQ(dgx::test::XlsxRow(totals, 3), (std::vector<std::string>{"s:Cliente", "s:00001962", "s:Ana", "n:2", "n:5", "n:50.75"}));
    EXPECT_EQ(dgx::test::XlsxRow(totals, 4), (std::vector<std::string>{"s:Departamento", "s:002", "s:Compras", "n:1", "n:1", "n:10"}));

    const QJsonObject criteria = sheets[2].toObject();
    EXPECT_EQ(criteria[QStringLiteral("name")].toString().toStdString(), "Critérios");
    const QJsonArray c = criteria[QStringLiteral("rows")].toArray();
    // The sheet begins with the title, then lists the criteria in the order the header holds them,
    // and ends with the time of issue, the screen and the report code. The row numbers from 3 on
    // therefore depend on there being two criteria.
    EXPECT_EQ(dgx::test::XlsxRow(c, 0), (std::vector<std::string>{"s:Relatório de teste"}));
    EXPECT_EQ(dgx::test::XlsxRow(c, 1), (std::vector<std::string>{"s:Filial", "s:0001 - Matriz São Paulo"}));
    EXPECT_EQ(dgx::test::XlsxRow(c, 2), (std::vector<std::string>{"s:Clientes", "s:Todos"}));
    EXPECT_EQ(dgx::test::XlsxRow(c, 3), (std::vector<std::string>{"s:Emitido em", "s:05/03/2024 10:00"}));
    EXPECT_EQ(dgx::test::XlsxRow(c, 4), (std::vector<std::string>{"s:Tela", "s:TST00001"}));
    EXPECT_EQ(dgx::test::XlsxRow(c, 5), (std::vector<std::string>{"s:Relatório", "s:T1"}));
}

TEST(ReportExport, AFailedXlsxLeavesTheFileThatWasThereAndNothingElse)
{
    const pf::DataPacket data = Packet(kRows);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    EXPECT_THROW(pf::WriteReportXlsx(rows, pf::ReportHeader{}, "/proc/nao-existe/r.xlsx"), pf::Exception);

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("r.xlsx")).toStdString();
    { std::ofstream(path) << "earlier"; }
    // A directory in the way of the rename: the workbook is built, then cannot take the name.
    const std::string blocked = dir.filePath(QStringLiteral("d.xlsx")).toStdString();
    // The directory has another one inside, so it could not even be removed as an empty one to
    // make room for the file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("d.xlsx/x")));
    EXPECT_THROW(pf::WriteReportXlsx(rows, pf::ReportHeader{}, blocked), pf::Exception);
    EXPECT_EQ(readFile(path), "earlier");
    // Directories are not listed here, so d.xlsx itself does not count; a temporary file left
    // beside it would.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.xlsx")});
}

// A path is Windows-1252 inside, as every text, and the save dialog gives it so: an export to a
// folder with accents in its name lands there, not under a mangled name.
TEST(ReportExport, AnExportGoesToTheFolderItsWindows1252PathNames)
{
    const pf::DataPacket data = Packet(kRows);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Relatórios São Paulo")));
    // The whole path is converted, as the save dialog would give it, while the folder was created
    // through Qt from Unicode. Both have to name the same directory, so the export must convert
    // the path before it reaches the file system.
    const std::string folder = pf::cp(dir.path().toStdString() + "/Relatórios São Paulo/");
    pf::WriteReportCsv(rows, folder + "r.csv");
    pf::WriteReportXlsx(rows, pf::ReportHeader{}, folder + pf::cp("relatório.xlsx"));
    // Sorted by name, because the order of directory entries is otherwise not fixed. A file under
    // a mangled name would be missing from this list.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Relatórios São Paulo"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("r.csv"), QStringLiteral("relatório.xlsx")}));
}

// Open file descriptors of this process.
int OpenDescriptors() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }

// An export the user cancels leaves nothing behind: no file, no temporary file, no descriptor
// kept open, and the file of an earlier export as it was. Stopped at its first look at the
// progress, at a later one, and (the XLSX) packed but not wanted any more.
TEST(ReportExport, ACancelledExportLeavesNoFileAndTheEarlierOneAsItWas)
{
    std::vector<Row> many;
    // Repeats the four rows 750 times each. There must be enough rows for the exports to ask about
    // progress more than once, or the "midway" cases would run to the end and return true.
    for (int i = 0; i < 3000; ++i) many.push_back(kRows[static_cast<std::size_t>(i) % kRows.size()]);
    const pf::DataPacket data = Packet(many);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    const auto stopAt = [](int ask, int& asked) {
        // Says no at call number `ask`: with 2, the first call gives 1 < 2 and goes on, the second
        // 2 < 2 and stops. `ask` is copied because it is gone once stopAt returns; `asked` is a
        // reference so the test can read the count afterwards.
        return [ask, &asked](std::size_t, std::size_t) { return ++asked < ask; };
    };
    const struct {
        const char* name;
        const char* file;
        std::function<bool(const std::string& path, int& asked)> run;  // false: cancelled
    } cases[] = {
        {"CSV at once", "r.csv", [&](const std::string& path, int& asked) { return pf::WriteReportCsv(rows, path, stopAt(1, asked)); }},
        {"CSV midway", "r.csv", [&](const std::string& path, int& asked) { return pf::WriteReportCsv(rows, path, stopAt(2, asked)); }},
        {"XLSX at once", "r.xlsx", [&](const std::string& path, int& asked) {
             // The workbook object is a temporary, destroyed before the lambda returns, so its
             // cleaning up is finished by the time the directory is examined. Pack is never
             // reached.
             return pf::ReportXlsxFile(rows, pf::ReportHeader{}, path).WriteCells(stopAt(1, asked));
         }},
        {"XLSX midway", "r.xlsx", [&](const std::string& path, int& asked) {
             return pf::ReportXlsxFile(rows, pf::ReportHeader{}, path).WriteCells(stopAt(5, asked));
         }},
        {"XLSX packed, no longer wanted", "r.xlsx", [&](const std::string& path, int& asked) {
             pf::ReportXlsxFile file(rows, pf::ReportHeader{}, path);
             // The cells are written without a progress callback and so to the end; only then does
             // Pack ask, and its first question gives 1 < 1, which is false. The object goes out
             // of scope on return, taking its unfinished work with it.
             EXPECT_TRUE(file.WriteCells());
             return file.Pack([&] { return ++asked < 1; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QString::fromLatin1(c.file)).toStdString();
        { std::ofstream(path) << "earlier"; }
        // Counted after the "earlier" stream has closed in its own block. The descriptor used to
        // read the directory itself is in both counts and cancels out.
        const int descriptors = OpenDescriptors();
        int asked = 0;
        EXPECT_FALSE(c.run(path, asked));
        // Shows that the export stopped because it was told to, and did not return false before
        // ever asking.
        EXPECT_GT(asked, 0);
        EXPECT_EQ(readFile(path), "earlier");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.file)});
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

}  // namespace

// The report actions from the real criteria screen, entered through IniProc, against a real
// server: what the printed PDF says is read back with pdftotext and checked against the
// test's own query on the server's database.
#include "ProgressWatch.h"
#include "PdfText.h"
#include "ScreenFixture.h"
#include "TestDatabase.h"
#include "XlsxReader.h"

#include "LayoutMenuDriver.h"
#include "basescreen/CriteriaFile.h"
#include "basescreen/ReportCopy.h"
#include "basescreen/ReportDialogs.h"
#include "basescreen/ReportEditor.h"
#include "basescreen/ReportOutput.h"
#include "basescreen/ReportPreview.h"
#include "basescreen/TfrmDadosGerRel.h"
#include "core/Cp1252.h"
#include "reportkit/ReportDocument.h"
#include "printing/PrintDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>

namespace {

using dgx::test::ScreenTest;
using Cli_dgx51200::TfrmDevGerRel;
using dgx::test::PdfText;

// Counts matches that do not overlap, since the search resumes behind the word just found: "aa" is
// counted twice in "aaaa". The word must not be empty, or the search would stay at the same place
// for ever.
int Occurrences(const std::string& text, const std::string& word)
{
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

// Formats a number with a point between thousands and a comma before the decimals, so 1234.5 with
// two decimals gives "1.234,50". The checks can then look up a sum from the database in the
// report's own notation.
std::string Brazilian(double v, int decimals)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', decimals).toStdString();
}

// Stands in for the user at the dialogs. The print, save and report window dialogs are answered by
// hooks, and the output of a test goes into one temporary folder, where the test reads it back.
class ReportFromScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The program keeps its edited definitions under this folder, in dgx51200/reports, so
        // pointing it at the temporary folder keeps a saved layout out of the user's real data and
        // out of the next test.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        // Answers the print dialog as a user who accepts it. The printer is switched to PDF output
        // into impresso.pdf, so a print ends in a file that can be read back.
        pf::SetPrintDialogHook([this](QPrinter& printer, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf());
            return true;
        });
        // The suffix comes without its point, so "pdf" gives export.pdf and "xlsx" gives
        // export.xlsx. The name does not vary, hence a second export of the same kind goes to the
        // same path.
        pf::SetSaveFileHook([this](const std::string& suffix) { return data_.filePath(QStringLiteral("export.")).toStdString() + suffix; });
    }
    // The hooks outlive a test, while the lambdas in them capture the fixture or local variables
    // of the test body. They are emptied here, which also happens when a failed ASSERT has left
    // the body early.
    void TearDown() override
    {
        pf::SetPrintDialogHook({});
        pf::SetSaveFileHook({});
        pf::SetReportWindowHook({});
        qunsetenv("XDG_DATA_HOME");
        ScreenTest::TearDown();
    }
    QString pdf() const { return data_.filePath(QStringLiteral("impresso.pdf")); }
    // The test's folder as a listing, hidden files included (a temporary file left behind).
    std::vector<std::string> Files() const
    {
        // Lists plain files at the top level, sorted by name. Subfolders are not entered or named,
        // so the program's dgx51200 folder does not disturb a comparison of the listing.
        std::vector<std::string> names;
        for (const QString& n : QDir(data_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            names.push_back(n.toStdString());
        return names;
    }
    static void Criteria(TfrmDevGerRel& f, const std::string& from, const std::string& to)
    {
        f.medCdFilial->SetText("0001");
        f.depIniDtExp->SetText(from);
        f.depFinDtExp->SetText(to);
    }

    // GoogleTest builds a new fixture object for each test, so each test gets its own folder, and
    // the folder is deleted with the object, after TearDown has run.
    QTemporaryDir data_;
};

TEST_F(ReportFromScreen, APrintedPdfHoldsTheHeaderTheCriteriaAndTheTotals)
{
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        Criteria(f, "01/03/2024", "31/03/2024");
        f.sbtPrint->click();
    });
    // The text after << is evaluated only when the check fails, so Messages()[0] is not read from
    // an empty list.
    ASSERT_TRUE(Messages().empty()) << Messages()[0];
    const std::string text = PdfText(pdf());
    // The totals of the test's own query on the server's database: one row.
    const auto expected = dgx::test::TestDatabase(Server().DatabasePath())
                              .Rows("SELECT COUNT(*), SUM(QTDEVOLVIDA), SUM(VRDEVOLVIDO), "
                                    "(SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = '0001') FROM DEVOLUCAO "
                                    "WHERE CDFILIAL = '0001' AND CDFILIPEDORC = '0001' "
                                    "AND DTENTRSAID BETWEEN '2024-03-01' AND '2024-03-31'")
                              .at(0);
    ASSERT_EQ(expected.size(), 4u);
    // A period without returns would give null sums and leave the search below with no real
    // figures to look for.
    ASSERT_GT(std::stoi(expected[0]), 0);
    // The parts are searched for one by one, so neither their order nor their place on the page is
    // checked. The figures come from the query: a count of 12 is looked for as "Total geral (12
    // devoluções)", the quantity without decimals and the value with two.
    for (const std::string& part :
         {std::string("Relatório Gerencial de Devoluções"), std::string("Tela DGX51200"), std::string("Relatório DGX512"),
          std::string("Página 1 de"), std::string("Emitido em"), "0001 - " + expected[3],
          std::string("de 01/03/2024 até 31/03/2024"), std::string("Departamento:"),
          "Total geral (" + expected[0] + " devoluções)", Brazilian(std::stod(expected[1]), 0),
          Brazilian(std::stod(expected[2]), 2)})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text.substr(0, 3000);
    // Budget numbers, clients and departments unrestricted.
    EXPECT_GE(Occurrences(text, "Todos"), 3);
}

TEST_F(ReportFromScreen, AReportWithoutReturnsSaysSoOnItsOnePageAndExports)
{
    std::string pdfText, csv;
    // Starts at a number no report can have, so the later check for one page also fails when the
    // window hook never ran.
    int pages = -1;
    // Runs in place of the preview window. The exports have to be made in here, while the preview
    // exists; the files they leave are read after the screen has closed.
    pf::SetReportWindowHook([&](QDialog& w) {
        auto& preview = dynamic_cast<pf::ReportPreview&>(w);
        // The layout is brought to its end before the pages are counted, so that the count is the
        // final one.
        preview.FinishLayout();
        pages = preview.Document().PageCount();
        preview.ExportPdf();
        preview.ExportCsv();
        preview.ExportXlsx();
        preview.Print();  // through the printer dialog, to the PDF file it chose
        return int(QDialog::Accepted);
    });
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        Criteria(f, "01/01/1990", "31/01/1990");
        f.sbtPreview->click();
    });
    ASSERT_TRUE(Messages().empty()) << Messages()[0];
    EXPECT_EQ(pages, 1);
    pdfText = PdfText(data_.filePath(QStringLiteral("export.pdf")));
    EXPECT_NE(pdfText.find("Nenhuma devolução encontrada"), std::string::npos) << pdfText;
    EXPECT_NE(pdfText.find("Página 1 de 1"), std::string::npos) << pdfText;
    std::ifstream in(data_.filePath(QStringLiteral("export.csv")).toStdString());
    std::getline(in, csv);
    // The literal is split after the byte order mark because a hex escape takes in as many hex
    // digits as follow, and the D of "Departamento" is one. The closing \r remains because getline
    // removes just the \n of a CRLF line end.
    EXPECT_EQ(csv, "\xEF\xBB\xBF" "Departamento;Nome do departamento;Cliente;Nome do cliente;Data de saída;Orçamento;"
                   "Fil. pedido;Filial;Nome da filial;Quantidade;Valor (R$)\r");
    EXPECT_FALSE(std::getline(in, csv));  // no rows
    const QJsonArray sheets = dgx::test::ReadXlsx(data_.filePath(QStringLiteral("export.xlsx")).toStdString());
    ASSERT_EQ(sheets.size(), 3);
    const QJsonArray rows = sheets[0].toObject()[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 3);  // the titles, a blank row, the total
    // XlsxRow puts the kind of cell before its content, "s:" for text and "n:" for a number, so
    // the comparison also fails if a cell has the right content but the wrong kind.
    EXPECT_EQ(dgx::test::XlsxRow(rows, 2)[0], "s:Total geral (0 devoluções)");
    // This is the file from Print, which the print dialog hook sent to impresso.pdf; the PDF
    // checked above is the one from ExportPdf.
    EXPECT_NE(PdfText(pdf()).find("Nenhuma devolução encontrada"), std::string::npos);
}

// Every row of the query, each attributed to its department and client, with the codes as the
// database holds them (leading zeros included) and the quantities and values as numbers.
// Whatever the preview makes of the report shows the progress window while it works, and its
// Cancel leaves no file: neither the export nor a temporary file beside it; the line beside the
// toolbar says what was cancelled, and the window answers at once even when the XLSX is being
// packed, which nothing can stop (it finishes on its own and removes its file). Not cancelled,
// the same work writes its file.
TEST_F(ReportFromScreen, ThePreviewsPrintAndExportsShowProgressAndACancelLeavesNoFile)
{
    // One run of one action. The stage is used twice: as the moment to press Cancel, and as the
    // text that must have been shown even when nothing is cancelled.
    struct Case {
        const char* name;
        // A pointer to the member function lets one loop drive the print and the three exports in
        // the same way.
        void (pf::ReportPreview::*action)();
        const char* file;    // what it writes in the test's folder
        const char* stage;   // the progress window's text while it works, where Cancel is pressed
        bool cancel;
        const char* notice;  // how the line beside the toolbar begins
    };
    // An action is first cancelled and then run to its end on the same preview, so a cancelled run
    // that spoiled the next one would show. The XLSX is cancelled twice, since its cells and its
    // packing are separate stages.
    const Case cases[] = {
        {"PDF", &pf::ReportPreview::ExportPdf, "export.pdf", "Gravando o PDF", true, "Exportação para PDF cancelada."},
        {"PDF", &pf::ReportPreview::ExportPdf, "export.pdf", "Gravando o PDF", false, "PDF gravado em '"},
        {"print to a PDF file", &pf::ReportPreview::Print, "impresso.pdf", "Imprimindo o relatório", true,
         "Impressão cancelada."},
        {"print to a PDF file", &pf::ReportPreview::Print, "impresso.pdf", "Imprimindo o relatório", false,
         "Relatório impresso."},
        {"XLSX, its cells", &pf::ReportPreview::ExportXlsx, "export.xlsx", "Gravando a planilha (XLSX)", true,
         "Exportação para planilha (XLSX) cancelada."},
        {"XLSX, packing", &pf::ReportPreview::ExportXlsx, "export.xlsx", "Compactando a planilha (XLSX)", true,
         "Exportação para planilha (XLSX) cancelada."},
        {"XLSX", &pf::ReportPreview::ExportXlsx, "export.xlsx", "Gravando a planilha (XLSX)", false,
         "Planilha (XLSX) gravada em '"},
        {"CSV", &pf::ReportPreview::ExportCsv, "export.csv", "Gravando o CSV", true, "Exportação para CSV cancelada."},
        {"CSV", &pf::ReportPreview::ExportCsv, "export.csv", "Gravando o CSV", false, "CSV gravado em '"},
    };
    pf::SetReportWindowHook([&](QDialog& w) {
        auto& preview = dynamic_cast<pf::ReportPreview&>(w);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (c.cancel ? ", cancelled" : ""));
            // Taken anew for each case, so the check below is about what this one action added to
            // the folder.
            const std::vector<std::string> before = Files();
            dgx::test::ProgressWatch progress;
            if (c.cancel) progress.CancelAt(c.stage);
            // The packing is held until the export has come back (or ten seconds), so that Cancel
            // meets it.
            const bool holdPacking = std::string(c.stage).rfind("Compactando", 0) == 0;
            // The promise is the gate that holds the packing. Its future is shared so that the
            // hook's lambda, which keeps it by value, can be copied.
            std::promise<void> release;
            // Atomic because the hook writes them during background work while this thread reads
            // them.
            std::atomic<bool> packing{false}, held{false};
            if (holdPacking)
                pf::SetXlsxPackingHook([&packing, &held, until = release.get_future().share()] {
                    packing = true;
                    // Becomes true only if the gate was opened within the ten seconds. An export
                    // that waited for its own packing could not come back to open it, so the wait
                    // would run out and held would stay false.
                    held = until.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
                });
            (preview.*c.action)();
            if (holdPacking) {
                // The order matters. The gate is opened first, or the wait for the background work
                // would last until the hook's time ran out; the hook is removed once that work has
                // ended, because it refers to the local flags; and the flags are read last, when
                // they are final.
                release.set_value();
                pf::FinishBackgroundWork();
                pf::SetXlsxPackingHook({});
                EXPECT_TRUE(packing && held) << "the export came back only once its file was packed";
            }
            EXPECT_TRUE(progress.Saw(c.stage));
            EXPECT_EQ(progress.Cancelled(), c.cancel);
            // Searching backwards from position 0 can match at the start alone, so this tests a
            // prefix. The notices of successful exports go on with a file path, which is left out
            // of the comparison.
            EXPECT_EQ(U(preview.Notice()).rfind(c.notice, 0), 0u) << U(preview.Notice());
            // A worker that Cancel abandoned removes its temporary file when it ends; the window
            // does not wait for it, the check does.
            pf::FinishBackgroundWork();
            // A cancelled run must leave the listing exactly as it was, while a finished one adds
            // its one file. Comparing whole listings also catches a leftover file under a name the
            // test does not know.
            std::vector<std::string> expected = before;
            if (!c.cancel) expected.push_back(c.file);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Files(), expected);
            // Clears the result so that the next case starts without it. After a cancelled case
            // there is nothing to remove, and the call merely returns false.
            QFile::remove(data_.filePath(QString::fromLatin1(c.file)));
        }
        // ExportPdf writes export.pdf, yet the session's printer must keep the name impresso.pdf
        // that the print dialog gave it.
        EXPECT_EQ(pf::SessionPrinter().outputFileName(), pdf()) << "the printer still prints where the user chose";
        return int(QDialog::Accepted);
    });
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        Criteria(f, "01/01/2024", "31/12/2024");
        f.sbtPreview->click();
    });
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
}

// The screen's own print, cancelled while the pages go out: no file, and the screen's toolbar
// says the print was cancelled; no message box to close.
TEST_F(ReportFromScreen, TheScreensPrintCancelledWhilePagesGoOutLeavesNoFileAndSaysSo)
{
    // Declared outside the lambda because it is asked again after the screen has closed. It lets
    // the fetching stage pass and presses Cancel at the printing stage.
    dgx::test::ProgressWatch progress;
    progress.CancelAt("Imprimindo o relatório");
    Enter(pf::Variant(""), [&](TfrmDevGerRel& f) {
        Criteria(f, "01/01/2024", "31/12/2024");
        f.sbtPrint->click();
        // Read directly after the click, so the click must not return before the cancelled print
        // has ended and the label has its text.
        EXPECT_EQ(U(f.lblAviso->Caption()), "Impressão cancelada.");
        EXPECT_TRUE(f.sbtPrint->Enabled());
    });
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_TRUE(progress.Saw("Buscando os dados"));
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    // The comparison is with an empty listing, so a partly written PDF or a temporary file, hidden
    // or not, makes it fail.
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(ReportFromScreen, TheXlsxHoldsTheRowsOfTheQueryWithTheirCodesIntact)
{
    // The same period in two notations: day/month/year as typed on the screen, and year-month-day
    // as the database stores it, where text order is date order and BETWEEN works.
    struct Case {
        const char* from;
        const char* to;
        const char* sqlFrom;
        const char* sqlTo;
    };
    for (const Case& c : {Case{"01/03/2024", "31/03/2024", "2024-03-01", "2024-03-31"},
                          Case{"01/01/2024", "31/12/2024", "2024-01-01", "2024-12-31"}}) {
        SCOPED_TRACE(c.from);
        // Set again in each round. The second round exports to the same export.xlsx, which is read
        // back before the next round begins.
        pf::SetReportWindowHook([&](QDialog& w) {
            auto& preview = dynamic_cast<pf::ReportPreview&>(w);
            preview.ExportXlsx();
            return int(QDialog::Accepted);
        });
        Enter(pf::Variant(""), [&](TfrmDevGerRel& f) {
            Criteria(f, c.from, c.to);
            f.sbtPreview->click();
        });
        ASSERT_TRUE(Messages().empty()) << Messages()[0];
        const QJsonArray sheets = dgx::test::ReadXlsx(data_.filePath(QStringLiteral("export.xlsx")).toStdString());
        ASSERT_EQ(sheets.size(), 3);
        const QJsonArray rows = sheets[0].toObject()[QStringLiteral("rows")].toArray();
        // Department, client, budget, quantity and value of every row, sorted.
        std::vector<std::string> seen;
        // Starts at 1 because row 0 holds the column titles.
        for (int r = 1; r < rows.size(); ++r) {
            const std::vector<std::string> row = dgx::test::XlsxRow(rows, r);
            if (row.size() < 11 || row[0].rfind("s:Total", 0) == 0) continue;  // the blank row and the total
            // Places 0, 2, 5, 9 and 10 are the department, client, budget, quantity and value in
            // the order of the titles. The size check above makes sure that place 10 exists.
            seen.push_back(row[0] + " " + row[2] + " " + row[5] + " " + row[9] + " " + row[10]);
        }
        // Both lists are sorted before they are compared, so the order of the report does not
        // matter here, while a missing, added or repeated row does.
        std::sort(seen.begin(), seen.end());
        // Builds the same strings from the database. The value is written with up to 15
        // significant digits and no trailing zeros, so 1234.50 becomes "n:1234.5"; the codes stay
        // text, which keeps their leading zeros.
        std::vector<std::string> expected;
        for (const auto& row : dgx::test::TestDatabase(Server().DatabasePath())
                                   .Rows("SELECT 's:' || CDDEPTO || ' s:' || CDCLIENTE || ' s:' || NRORCA || ' n:' || "
                                         "QTDEVOLVIDA, VRDEVOLVIDO FROM DEVOLUCAO WHERE CDFILIAL = '0001' AND "
                                         "CDFILIPEDORC = '0001' AND DTENTRSAID BETWEEN ? AND ?",
                                         {c.sqlFrom, c.sqlTo}))
            expected.push_back(row[0] + " n:" + QString::number(std::stod(row[1]), 'g', 15).toStdString());
        std::sort(expected.begin(), expected.end());
        // Two empty lists would be equal and prove nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(ReportFromScreen, APageThatBeginsInsideAGroupRepeatsItsHeadings)
{
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        Criteria(f, "01/01/2024", "31/12/2024");
        f.sbtPrint->click();
    });
    ASSERT_TRUE(Messages().empty()) << Messages()[0];
    const std::string text = PdfText(pdf());
    ASSERT_NE(text.find("Página 2 de"), std::string::npos) << "the report needs more than one page";
    // Each page after the first begins (below its header's column titles) with the headings of
    // the groups it continues; a page never begins with a total or a row whose group is unnamed.
    std::size_t pages = 0, continued = 0;
    // pdftotext ends a page with a form feed, so what follows one is the next page. Behind the
    // last form feed no column titles are found, and that ends the loop.
    for (auto at = text.find('\f'); at != std::string::npos; at = text.find('\f', at + 1)) {
        const std::size_t titles = text.find("Valor (R$)", at);
        if (titles == std::string::npos) break;
        // Takes the line below the titles. The first line break after "Valor (R$)" ends the title
        // line and the second ends the line wanted; the text between the two is kept.
        const std::size_t lineEnd = text.find('\n', text.find('\n', titles) + 1);
        const std::string firstLine = text.substr(text.find('\n', titles) + 1, lineEnd - text.find('\n', titles) - 1);
        ++pages;
        // Counted and not demanded of each page, because a page may also begin with a new group,
        // which has an ordinary heading.
        if (firstLine.find("(continuação)") != std::string::npos) ++continued;
        EXPECT_EQ(firstLine.find("Total de"), std::string::npos) << firstLine;
    }
    // Without these two checks the test would pass when no page was examined or when no group ran
    // over a page end.
    EXPECT_GT(pages, 0u);
    EXPECT_GT(continued, 0u);
}

// Every criterion the server filters on has its line in the header, each code with its name, also
// when the report has no rows: in the preview's document, in its PDF and in the XLSX's criteria.
TEST_F(ReportFromScreen, TheHeaderNamesEveryCriterionWithItsCodesWithAndWithoutRows)
{
    dgx::test::TestDatabase db(Server().DatabasePath());
    // Reads one name by its key. The at() calls throw when the code is not in the database, so a
    // wrong code ends the test instead of giving an empty name to compare.
    const auto name = [&db](const char* sql, const std::vector<std::string>& key) { return db.Rows(sql, key).at(0).at(0); };
    const char* branchName = "SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = ?";
    const char* clientName = "SELECT NMCLIENTE FROM CLIENTE WHERE CDCLIENTE = ?";
    // A department is looked up by branch and code together, unlike a client, whose code is
    // enough.
    const char* departmentName = "SELECT NMDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = ? AND CDDEPTO = ?";
    struct Case {
        const char* label;
        std::string branch, ordering, budgetFrom, budgetTo, from, to;
        std::vector<std::string> clients, departments;
        std::string budgetLine, datesLine;
    };
    // Two clients with returns of branch 0001 ordered through 0002 in 2024, and their departments.
    const auto found = db.Rows("SELECT CDCLIENTE, MIN(CDDEPTO) FROM DEVOLUCAO WHERE CDFILIAL = '0001' AND "
                               "CDFILIPEDORC = '0002' AND DTENTRSAID BETWEEN '2024-01-01' AND '2024-12-31' "
                               "GROUP BY CDCLIENTE ORDER BY CDCLIENTE LIMIT 2");
    // The first case takes its clients and departments from here. Each client has a return in the
    // department found beside it, so that case is sure to have rows.
    ASSERT_EQ(found.size(), 2u);
    // The second case gives its clients in another order than the first, to show that the header
    // keeps the order chosen and does not sort. Its period in 1990 leaves the report empty, while
    // the header lines must still be complete.
    const Case cases[] = {
        {"rows", "0001", "0002", "", "", "01/01/2024", "31/12/2024", {found[0][0], found[1][0]},
         {found[0][1], found[1][1]}, "Todos", "de 01/01/2024 até 31/12/2024"},
        {"no rows", "0003", "0001", "00000000AB", "00000000AC", "01/01/1990", "31/01/1990",
         {found[1][0], found[0][0], "00000312"}, {"001", "002"}, "de 00000000AB até 00000000AC",
         "de 01/01/1990 até 31/01/1990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::pair<std::string, std::string>> header;
        std::size_t rows = 0;
        pf::SetReportWindowHook([&](QDialog& w) {
            auto& preview = dynamic_cast<pf::ReportPreview&>(w);
            // Copied out as pairs because the document belongs to the preview and the comparison
            // is made after the window has closed.
            for (const auto& [caption, value] : preview.Document().Header().criteria)
                header.emplace_back(U(caption), U(value));
            rows = preview.Document().RowCount();
            preview.ExportPdf();
            preview.ExportXlsx();
            return int(QDialog::Accepted);
        });
        // The ordering branch is taken from the environment and not from a field filled in below,
        // so it is set before the screen is entered.
        qputenv("DGX_PROCESS_BRANCH", QByteArray::fromStdString(c.ordering));
        Enter(pf::Variant(""), [&](TfrmDevGerRel& f) {
            f.medCdFilial->SetText(c.branch);
            f.medIniNrOrca->SetText(c.budgetFrom);
            f.medFinNrOrca->SetText(c.budgetTo);
            f.depIniDtExp->SetText(c.from);
            f.depFinDtExp->SetText(c.to);
            f.rdbLClie->SetChecked(true);
            f.rdbLDep->SetChecked(true);
            // The chosen codes are handed over as a quoted list with commas: 001 and 002 become
            // '001','002'. The variables that take the lists belong to the namespace and not to
            // the form.
            std::string clients, departments;
            for (const std::string& code : c.clients) clients += (clients.empty() ? "'" : ",'") + code + "'";
            for (const std::string& code : c.departments) departments += (departments.empty() ? "'" : ",'") + code + "'";
            Cli_dgx51200::stClie = clients;
            Cli_dgx51200::stDep = departments;
            f.sbtPreview->click();
        });
        ASSERT_TRUE(Messages().empty()) << Messages()[0];
        EXPECT_EQ(rows > 0, std::string(c.label) == "rows");

        // The independent answer: every code named from the database, in the order chosen.
        std::string clientsLine, departmentsLine;
        for (const std::string& code : c.clients)
            clientsLine += (clientsLine.empty() ? "" : ", ") + code + " - " + name(clientName, {code});
        for (const std::string& code : c.departments)
            departmentsLine += (departmentsLine.empty() ? "" : ", ") + code + " - " + name(departmentName, {c.branch, code});
        // Compared as a whole and in this order, so an extra line, a missing one or two lines
        // exchanged would also fail.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"Filial", c.branch + " - " + name(branchName, {c.branch})},
            {"Filial do pedido", c.ordering + " - " + name(branchName, {c.ordering})},
            {"Orçamento", c.budgetLine},
            {"Data de saída", c.datesLine},
            {"Clientes", clientsLine},
            {"Departamentos", departmentsLine},
        };
        EXPECT_EQ(header, expected);

        const std::string pdfText = PdfText(data_.filePath(QStringLiteral("export.pdf")));
        const QJsonArray sheets = dgx::test::ReadXlsx(data_.filePath(QStringLiteral("export.xlsx")).toStdString());
        ASSERT_EQ(sheets.size(), 3);
        // The sheet is found by its name, so the test does not depend on its place in the
        // workbook.
        QJsonArray criteriaSheet;
        for (const QJsonValue& sheet : sheets)
            if (sheet.toObject()[QStringLiteral("name")].toString() == QStringLiteral("Critérios"))
                criteriaSheet = sheet.toObject()[QStringLiteral("rows")].toArray();
        // There must be one row more than there are criteria, since row 0 is a heading and
        // criterion i is read from row i + 1.
        ASSERT_GT(criteriaSheet.size(), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& [caption, value] = expected[i];
            SCOPED_TRACE(caption);
            // The colon keeps apart captions that begin alike: "Filial:" does not match in "Filial
            // do pedido:".
            const std::size_t at = pdfText.find(caption + ":");
            ASSERT_NE(at, std::string::npos) << pdfText.substr(0, 2000);
            const std::string line = pdfText.substr(at, pdfText.find('\n', at) - at);
            // Only the first 60 bytes are looked for, because a long list of clients or
            // departments may continue on a further line of the PDF. The XLSX cell below is
            // compared in full.
            EXPECT_NE(line.find(value.substr(0, 60)), std::string::npos) << line;
            EXPECT_EQ(dgx::test::XlsxRow(criteriaSheet, static_cast<int>(i) + 1),
                      (std::vector<std::string>{"s:" + caption, "s:" + value}));
        }
    }
    // Put back for the tests that follow, whose queries count on 0001 as the ordering branch.
    qputenv("DGX_PROCESS_BRANCH", "0001");
}

TEST_F(ReportFromScreen, AMissingDefinitionIsNamedWithItsCodeAndFolder)
{
    QTemporaryDir empty;
    qputenv("DGX_REPORT_DIR", empty.path().toUtf8());
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        // The missing definition shows as soon as the screen opens: the preview button is already
        // disabled before any criterion is entered.
        EXPECT_FALSE(f.sbtPreview->Enabled());
        f.medCdFilial->SetText("0001");  // the screen still takes its criteria
    });
    const auto shown = Messages();
    // Exactly one message, so filling in the branch afterwards must not bring the same complaint
    // again.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "O arquivo contendo a definição do relatório de código 'DGX512' não foi encontrado no diretório '" +
                            empty.path().toStdString() + "'.");
}

TEST_F(ReportFromScreen, AGuardWithoutItsFlagIsAClearMessageAndTheScreenGoesOn)
{
    QTemporaryDir dir;
    // The definition declares P_CDCLIENTE but not the flag P_TCDCLIENTE that goes with it. The
    // stream is a temporary object, so the file is written out and closed at the end of this
    // statement, before the screen reads it.
    std::ofstream(dir.filePath(QStringLiteral("DGX512.json")).toStdString())
        << R"({"code": "DGX512", "params": [{"name": "P_CDFILIAL"}, {"name": "P_CDCLIENTE"}],
               "source": {"server": "DGX51200.rdmDevolucao", "method": "GetRelDevolucao"}})";
    qputenv("DGX_REPORT_DIR", dir.path().toUtf8());
    int windows = 0;
    // Counts the calls and then returns the answer through the comma operator. The count must stay
    // 0, as the error has to come before a window is opened.
    pf::SetReportWindowHook([&](QDialog&) { return ++windows, int(QDialog::Rejected); });
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        f.medCdFilial->SetText("0001");
        f.sbtPreview->click();
        f.sbtPreview->click();  // and again: nothing was left half done
        EXPECT_TRUE(f.Widget()->isVisible());
        EXPECT_TRUE(f.sbtPreview->Enabled());
    });
    EXPECT_EQ(windows, 0);
    const auto shown = Messages();
    // One message for each of the two clicks, and both the same: the first failure must not change
    // how the second one ends.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Parâmetro 'P_TCDCLIENTE' não encontrado."), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], shown[0]);
}

TEST_F(ReportFromScreen, TheEditorsSavedDefinitionIsTheOneTheNextReportUses)
{
    std::vector<std::string> columnsSeen;
    std::size_t groupsSeen = 0, rowsSeen = 0;
    bool ordered = true;
    // Serves two windows in turn, first the editor and then the preview. The pointer cast gives
    // null for a window that is not the editor; the reference cast further down throws if it is
    // not the preview either.
    pf::SetReportWindowHook([&](QDialog& w) {
        if (auto* editor = dynamic_cast<pf::ReportEditor*>(&w)) {
            auto* grid = editor->findChild<QTableWidget*>(QStringLiteral("grdColumns"));
            // Finds a row by the field name in column 1, while column 0 holds the check box. An
            // unknown field is recorded as a failure and row 0 is returned, so that the hook can
            // go on to close the window.
            const auto rowOf = [grid](const char* field) {
                for (int r = 0; r < grid->rowCount(); ++r)
                    if (grid->item(r, 1)->text() == QLatin1String(field)) return r;
                ADD_FAILURE() << "the editor lists no column " << field;
                return 0;
            };
            // Hide the shipping date and put the value first.
            grid->item(rowOf("DTENTRSAID"), 0)->setCheckState(Qt::Unchecked);
            // The second argument is a distance, so minus the row's own number takes it to the
            // top: row 6 moved by -6 lands in row 0.
            editor->MoveColumn(rowOf("VRDEVOLVIDO"), -rowOf("VRDEVOLVIDO"));
            // Departments only, the largest returns first.
            editor->findChild<QCheckBox*>(QStringLiteral("chkGroup_CDCLIENTE"))->setChecked(false);
            auto* sort = editor->findChild<QComboBox*>(QStringLiteral("cmbSort"));
            sort->setCurrentIndex(sort->findData(QStringLiteral("VRDEVOLVIDO")));
            editor->findChild<QCheckBox*>(QStringLiteral("chkDescending"))->setChecked(true);
            EXPECT_EQ(editor->PreviewDocument()->Rows().Groups().size(), 1u);  // the live preview follows
            EXPECT_FALSE(editor->Save().empty());
            return int(QDialog::Accepted);
        }
        auto& preview = dynamic_cast<pf::ReportPreview&>(w);
        const pf::ReportRows& rows = preview.Document().Rows();
        for (const pf::ReportColumn* c : rows.Columns()) columnsSeen.push_back(c->field);
        groupsSeen = rows.Groups().size();
        rowsSeen = rows.Count();
        const pf::DataPacket& d = rows.Data();
        const int dept = d.FieldIndex("CDDEPTO"), value = d.FieldIndex("VRDEVOLVIDO");
        // Compares neighbouring rows. Within a department the value must not rise; where the
        // department changes, its code must grow and the values are not compared. So 001/500,
        // 001/300, 002/900 is in order. One wrong pair keeps the flag false to the end.
        for (std::size_t i = 1; i < rows.Count(); ++i) {
            const auto a = rows.Row(i - 1), b = rows.Row(i);
            if (d.Text(a, dept) == d.Text(b, dept)) ordered = ordered && d.Number(a, value) >= d.Number(b, value);
            else ordered = ordered && d.Text(a, dept) < d.Text(b, dept);
        }
        return int(QDialog::Accepted);
    });
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        Criteria(f, "01/03/2024", "31/03/2024");
        f.sbtReportEdit->click();
        f.sbtPreview->click();
    });
    ASSERT_TRUE(Messages().empty()) << Messages()[0];
    // The value now comes first and the shipping date is gone, which shows that the preview was
    // built from the saved definition.
    EXPECT_EQ(columnsSeen, (std::vector<std::string>{"VRDEVOLVIDO", "NRORCA", "CDFILIPEDORC", "QTDEVOLVIDA"}));
    EXPECT_EQ(groupsSeen, 1u);
    // With too few rows the check of the order would have next to nothing to compare.
    EXPECT_GT(rowsSeen, 5u);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(QFile::exists(data_.filePath(QStringLiteral("dgx51200/reports/DGX512.json"))));
}

// Choosing a layout in a button's menu is a click of that button: the screen's checks run first,
// and only then the report, with the layout chosen.
TEST_F(ReportFromScreen, AChoiceFromAButtonsMenuRunsTheScreensChecksFirst)
{
    const QString copies = data_.filePath(QStringLiteral("dgx51200/reports"));
    ASSERT_TRUE(QDir().mkpath(copies));
    // Makes a second layout from the installed definition, under its own title, in the folder
    // where the program keeps the user's copies. It is there before the screen opens, so the menus
    // can offer it.
    pf::SaveReportCopy(DGX_TEST_BIN_DIR "/../share/dgx51200/reports/DGX512.json", C("Só vendas 2024"),
                       copies.toStdString());
    std::vector<std::string> headings;
    pf::SetReportWindowHook([&](QDialog& w) {
        headings.push_back(U(dynamic_cast<pf::ReportPreview&>(w).Document().Header().title));
        return int(QDialog::Accepted);
    });
    Enter(pf::Variant(""), [&](TfrmDevGerRel& f) {
        f.medCdFilial->SetText("");
        // True says that the entry was found and clicked, not that a report was made: with the
        // branch empty, the screen's check refuses it and no window opens.
        EXPECT_TRUE(basescreen_test::ChooseLayout(*f.sbtPreview, "Só vendas"));
        EXPECT_TRUE(headings.empty());
        Criteria(f, "01/03/2024", "31/03/2024");
        EXPECT_TRUE(basescreen_test::ChooseLayout(*f.sbtPrint, "Só vendas"));
        // A plain click, without the menu, must use the layout chosen before and gives the first
        // heading; the choice that follows gives the second. The print in between goes to the PDF
        // and adds no heading.
        f.sbtPreview->click();
        // Back to the definition, which the next test of this server's folder starts with.
        EXPECT_TRUE(basescreen_test::ChooseLayout(*f.sbtPreview, "Relatório Gerencial de Devoluções"));
    });
    ASSERT_EQ(Messages(), std::vector<std::string>{"Filial deve ser informada."});
    EXPECT_EQ(headings, (std::vector<std::string>{"Só vendas 2024", "Relatório Gerencial de Devoluções"}));
    EXPECT_NE(PdfText(pdf()).find("Só vendas 2024"), std::string::npos);
}

// "Salvar critérios..." writes the criteria of the report shown for a batch run: fixed dates or
// the relative word chosen for them, the clients' codes, nothing for a criterion left at
// "Todos", and tells the command line that runs it.
TEST_F(ReportFromScreen, SavedCriteriaAreTheFileABatchRunReads)
{
    // Fixes the current day, on which the relative words depend. Seen from 10/07/2024, 01/06/2024
    // lies 39 days back and 30/06/2024 lies 10 days back, hence "hoje-39" and "hoje-10" among the
    // options below.
    qputenv("DGX_TODAY", "2024-07-10");
    std::vector<std::vector<std::string>> offered;
    // Answers the dialog that offers the ways to write each date. The choice is an index into the
    // options, and returning true accepts it.
    pf::SetCriteriaDatesHook([&](std::vector<pf::CriteriaDateChoice>& choices) {
        for (pf::CriteriaDateChoice& c : choices) {
            offered.push_back(c.options);
            // The first date as a word, the last as the date it is.
            if (c.key == "date-from")
                c.chosen = static_cast<int>(std::find(c.options.begin(), c.options.end(), "inicio-do-mes-passado") -
                                            c.options.begin());
        }
        return true;
    });
    std::string notice;
    pf::SetReportWindowHook([&](QDialog& w) {
        auto& preview = dynamic_cast<pf::ReportPreview&>(w);
        preview.SaveCriteria();
        notice = U(preview.Notice());
        return int(QDialog::Accepted);
    });
    Enter(pf::Variant(""), [](TfrmDevGerRel& f) {
        Criteria(f, "01/06/2024", "30/06/2024");
        Cli_dgx51200::stClie = "'00000001','00000002'";
        f.rdbLClie->click();
        f.sbtPreview->click();
    });
    // TearDown does not empty this hook, and its lambda refers to the local list of offered
    // options, so it is removed here.
    pf::SetCriteriaDatesHook({});
    qunsetenv("DGX_TODAY");
    const QString file = data_.filePath(QStringLiteral("export.ini"));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], (std::vector<std::string>{"01/06/2024", "hoje-39", "inicio-do-mes-passado"}));
    EXPECT_EQ(offered[1], (std::vector<std::string>{"30/06/2024", "hoje-10", "fim-do-mes-passado"}));
    EXPECT_EQ(notice, "Critérios gravados em '" + file.toStdString() + "'.");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("dgx-host --criteria '" + file.toStdString() + "' --export '" +
                                 data_.path().toStdString() + "/DGX512.xlsx'"),
              std::string::npos)
        << Messages()[0];

    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("criteria"));
    // The full list of keys is compared, so a key for the departments or the budget numbers, which
    // were not restricted, would make this fail.
    EXPECT_EQ(ini.childKeys(), (QStringList{"branch", "clients", "date-from", "date-to"}));
    EXPECT_EQ(ini.value("branch").toString(), "0001");
    EXPECT_EQ(ini.value("date-from").toString(), "inicio-do-mes-passado");
    EXPECT_EQ(ini.value("date-to").toString(), "30/06/2024");
    // The quotes of the screen's list are gone. QSettings reads bare commas as a list of strings,
    // and a list of two has no single string form, so this also shows that the codes were written
    // as one quoted value.
    EXPECT_EQ(ini.value("clients").toString(), "00000001,00000002");
}

}  // namespace

// The installed dgx-host run as a scheduler runs it, without a display: --export against a real
// server, the file's rows read back (XLSX with openpyxl, CSV, the PDF's totals with pdftotext)
// and compared with the test's own query of the server's database; refusals with the screen's
// words; failures of the server and of the file; command lines that must never abort.
#include "InstalledTree.h"
#include "PdfText.h"
#include "Program.h"
#include "ServerProcess.h"
#include "TestDatabase.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using dgx::test::CleanEnvironment;
using dgx::test::PdfText;
using dgx::test::InstalledTree;
using dgx::test::ProgramRun;
using dgx::test::RunProgram;

namespace {

// These are the places the build installs to; the tests pass them through InstalledTree::Path to
// reach the same files in the scratch root.
const QString kHost = QStringLiteral(DGX_BINDIR "/dgx-host");
const QString kReports = QStringLiteral(DGX_DATADIR "/dgx51200/reports");
const QString kUserUnits = QStringLiteral(DGX_USER_UNITDIR);

// A row as the test compares it: department, client, budget, quantity, value with two decimals.
using Rows = std::vector<std::string>;

// Brings values from the database, the spreadsheet and the CSV to one spelling, so that 5, 5.0 and
// 5.00 all compare as 5.00.
std::string Money(double value) { return QString::number(value, 'f', 2).toStdString(); }

// pt-BR: 1.383.398,29
std::string MoneyPtBr(double value)
{
    // For 1383398.29 the whole part is 1383398, and dots go in at positions 4 and 1, giving
    // 1.383.398. Working from the right keeps the positions still to come unshifted.
    QString digits = QString::number(value, 'f', 2);
    QString whole = digits.left(digits.size() - 3);
    // Stopping above 0 keeps a leading dot away: 123456 gets one at 3 and none at 0.
    for (int at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, u'.');
    return (whole + u',' + digits.right(2)).toStdString();
}

// The CSV's fields, with the quotes of a quoted field taken off.
std::vector<std::string> CsvFields(const QString& line)
{
    // Splits at the semicolons outside quotes, so "a;b";c gives the two fields a;b and c.
    std::vector<std::string> fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A doubled quote inside a quoted field stands for one quote. It has to be tested before
        // the single quote, which would otherwise close and reopen the field and lose the
        // character.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') field += u'"', ++i;
        else if (c == u'"') quoted = !quoted;
        else if (c == u';' && !quoted) fields.push_back(field.toStdString()), field.clear();
        else field += c;
    }
    // The last field has no semicolon after it, so it is added here; an empty line therefore gives
    // one empty field.
    fields.push_back(field.toStdString());
    return fields;
}


// A criterion of the run as the test checks it: the run's options, the day it pretends to run
// on, and the test's own condition on the database's rows with its values.
struct RowsCase {
    const char* what;
    QStringList arguments;
    // Goes into DGX_TODAY as yyyy-mm-dd; when empty, the variable is not set.
    QString today;
    // Is appended after "CDFILIPEDORC = '0001' AND ", so it cannot be empty, and an OR at its top
    // level would need parentheses.
    std::string where;
    // Fill the question marks of the condition in order.
    std::vector<std::string> args;
};

// One server serves the whole suite, while each test has its own home and output folders, so a
// saved layout, criteria file or report of one test does not reach another.
class BatchRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = std::make_unique<dgx::test::ServerProcess>();
        server_->Start();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        // Creating a temporary folder can fail, and every path the tests build starts from these
        // two.
        ASSERT_TRUE(home_.isValid() && out_.isValid());
        tree_ = &InstalledTree::Get();
    }

    QProcessEnvironment Environment(const QString& today = {}) const
    {
        QProcessEnvironment env = CleanEnvironment(home_.path());
        // Runs again for each Host call in a test; mkpath accepts a folder that is already there.
        QDir().mkpath(home_.path() + "/run");
        QFile::setPermissions(home_.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!today.isEmpty()) env.insert("DGX_TODAY", today);
        return env;
    }

    // The installed host, no display, pointed at the test's server.
    ProgramRun Host(QStringList arguments, const QString& today = {}, std::uint16_t port = 0) const
    {
        // Port 0 stands for the suite's own server; a test gives another port to aim at one where
        // nothing listens. The two options are added after the caller's, so a case's list needs to
        // hold only what it is about.
        arguments << "--server-port" << QString::number(port ? port : server_->Port()) << "--report-dir"
                  << tree_->Path(kReports);
        return RunProgram(tree_->Path(kHost), arguments, Environment(today));
    }

    QString Out(const QString& name) const { return out_.filePath(name); }

    static Rows Expected(const std::string& where, const std::vector<std::string>& args)
    {
        // Reads the answer straight from the server's database file, without the host. The fields
        // are joined in the order that XlsxRows and CsvRows use, so the lists can be compared as
        // plain text.
        Rows rows;
        for (const auto& r : dgx::test::TestDatabase(server_->DatabasePath())
                                 .Rows("SELECT CDDEPTO, CDCLIENTE, NRORCA, QTDEVOLVIDA, VRDEVOLVIDO FROM DEVOLUCAO "
                                       "WHERE CDFILIPEDORC = '0001' AND " + where, args))
            rows.push_back(r[0] + " " + r[1] + " " + r[2] + " " + r[3] + " " + Money(std::stod(r[4])));
        // Sorting makes the comparison independent of the report's own order, yet a row that is
        // missing or doubled still shows.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static Rows XlsxRows(const QString& path)
    {
        // Each cell comes as text with a type mark in front, s: for text and n: for a number.
        // Columns 0, 2, 5, 9 and 10 hold department, client, budget, quantity and value.
        Rows rows;
        const QJsonArray sheets = dgx::test::ReadXlsx(path.toStdString());
        // A workbook without sheets gives an empty list, which differs from any expected list that
        // has rows.
        if (sheets.isEmpty()) return rows;
        const QJsonArray cells = sheets[0].toObject()[QStringLiteral("rows")].toArray();
        // Row 0 holds the column titles.
        for (int r = 1; r < cells.size(); ++r) {
            const std::vector<std::string> row = dgx::test::XlsxRow(cells, r);
            // The size is tested first, since the code below reads up to column 10. The rfind from
            // position 0 is a prefix test, so a total row is skipped whatever follows the word.
            if (row.size() < 11 || row[0].rfind("s:Total", 0) == 0) continue;  // the blank row and the total
            // Codes are text cells, numbers number cells.
            EXPECT_EQ(row[0].substr(0, 2) + row[2].substr(0, 2) + row[5].substr(0, 2) + row[9].substr(0, 2), "s:s:s:n:");
            // Dropping two characters removes the type mark: s:0012 becomes 0012, with its zeros
            // kept.
            rows.push_back(row[0].substr(2) + " " + row[2].substr(2) + " " + row[5].substr(2) + " " + row[9].substr(2) +
                           " " + Money(std::stod(row[10].substr(2))));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static Rows CsvRows(const QString& path)
    {
        Rows rows;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return rows;
        // Lines must end in CR LF. With bare line feeds the whole file would be one line, taken
        // for the titles, and no rows would come back.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (qsizetype l = 1; l < lines.size(); ++l) {
            std::vector<std::string> f = CsvFields(lines[l]);
            // Short lines are passed over before the fields up to 10 are read. Unlike XlsxRows
            // this drops no total row, so a total line with all the columns would make the
            // comparison fail.
            if (f.size() < 11) continue;
            // The file writes a decimal comma, at which stod would stop in the C locale: 12,50 has
            // to become 12.50 or the cents are lost.
            std::replace(f[10].begin(), f[10].end(), ',', '.');
            rows.push_back(f[0] + " " + f[2] + " " + f[5] + " " + f[9] + " " + Money(std::stod(f[10])));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Three clients and two departments that have returns of branch 0001 in 2024.
    static std::vector<std::string> Codes(const char* column, int count)
    {
        // The column name is joined into the query because SQL binds values only, not names. The
        // ordering makes the same database give the same codes each time. Fewer than count come
        // back when the data has fewer, so callers check the size before they index the result.
        std::vector<std::string> codes;
        for (const auto& r : dgx::test::TestDatabase(server_->DatabasePath())
                                 .Rows(std::string("SELECT DISTINCT ") + column +
                                           " FROM DEVOLUCAO WHERE CDFILIAL = '0001' AND CDFILIPEDORC = '0001' AND "
                                           "DTENTRSAID BETWEEN '2024-01-01' AND '2024-12-31' ORDER BY 1 LIMIT ?",
                                       {std::to_string(count)}))
            codes.push_back(r[0]);
        return codes;
    }

    // Runs each case to XLSX, CSV and PDF and compares the rows (the PDF: its grand total) with
    // the test's own query.
    void CheckEveryFormat(const std::vector<RowsCase>& cases)
    {
        for (const RowsCase& c : cases) {
            SCOPED_TRACE(c.what);
            const Rows expected = Expected(c.where, c.args);
            // The assertion leaves this helper at once, so the cases after a failing one are not
            // run.
            ASSERT_FALSE(expected.empty()) << "a case whose report has no rows would prove little";
            for (const QString ext : {"xlsx", "csv", "pdf"}) {
                const QString path = Out("report." + ext);
                // Every case writes to the same three names. Without the removal, a run that wrote
                // nothing could be judged by the file of the case before.
                QFile::remove(path);
                const ProgramRun run = Host(QStringList{"--export", path} << c.arguments, c.today);
                ASSERT_EQ(run.exitCode, 0) << ext.toStdString() << ": " << run.All().toStdString();
                EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
                // Success is told in one line on standard output, the path and the row count, as
                // in "/tmp/x/report.csv: 12 linhas"; a PDF adds its pages. The count must equal
                // that of the test's own query.
                const QString line = path + ": " + QString::number(expected.size()) + " linhas";
                if (ext == "xlsx") {
                    EXPECT_EQ(run.out, line + "\n");
                    EXPECT_EQ(XlsxRows(path), expected);
                } else if (ext == "csv") {
                    EXPECT_EQ(run.out, line + "\n");
                    EXPECT_EQ(CsvRows(path), expected);
                } else {
                    const std::string text = PdfText(path);
                    // pdftotext closes each page with a form feed, so counting them gives the
                    // number of pages.
                    const int pages = static_cast<int>(std::count(text.begin(), text.end(), '\f'));
                    EXPECT_EQ(run.out, line + ", " + QString::number(pages) + QString::fromUtf8(" páginas\n"));
                    // The values are summed as numbers and rounded only once, when MoneyPtBr
                    // formats the total.
                    double total = 0;
                    for (const auto& r : dgx::test::TestDatabase(server_->DatabasePath())
                                             .Rows("SELECT VRDEVOLVIDO FROM DEVOLUCAO WHERE CDFILIPEDORC = '0001' AND " +
                                                       c.where, c.args))
                        total += std::stod(r[0]);
                    // The label holds the row count too, with the singular for one row, so finding
                    // it already proves the count.
                    const std::string grand = "Total geral (" + std::to_string(expected.size()) +
                                              (expected.size() == 1 ? " devolução)" : " devoluções)");
                    const auto at = text.find(grand);
                    // Without the label the last 2000 characters are printed, where a grand total
                    // belongs. The size test keeps the subtraction from wrapping around on a
                    // shorter text.
                    ASSERT_NE(at, std::string::npos) << grand << "\n" << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
                    // Looks for the amount only between the label and the end of its line, so an
                    // equal amount elsewhere in the report does not count.
                    EXPECT_NE(text.substr(at, text.find('\n', at) - at).find(MoneyPtBr(total)), std::string::npos)
                        << text.substr(at, text.find('\n', at) - at) << " lacks " << MoneyPtBr(total);
                }
            }
        }
    }

    static std::unique_ptr<dgx::test::ServerProcess> server_;
    const InstalledTree* tree_ = nullptr;
    QTemporaryDir home_, out_;
};

std::unique_ptr<dgx::test::ServerProcess> BatchRun::server_;

// Turns 00012 into 12; a code of zeros alone becomes 0, since an empty entry would name no code.
std::string WithoutLeadingZeros(const std::string& code)
{
    const auto first = code.find_first_not_of('0');
    return first == std::string::npos ? "0" : code.substr(first);
}

// Makes the comma list that --clients and --departments take: 0012 and 0340 become 12,340 with
// stripZeros and 0012,0340 without.
QString Joined(const std::vector<std::string>& codes, bool stripZeros)
{
    QStringList out;
    for (const std::string& c : codes) out << QString::fromStdString(stripZeros ? WithoutLeadingZeros(c) : c);
    return out.join(u',');
}

TEST_F(BatchRun, EachFormatHoldsTheRowsTheDatabaseHolds)
{
    const std::vector<std::string> clients = Codes("CDCLIENTE", 3), departments = Codes("CDDEPTO", 2);
    // The conditions below have exactly three and two question marks, and one case indexes the
    // codes directly, so the counts must be right first.
    ASSERT_EQ(clients.size(), 3u);
    ASSERT_EQ(departments.size(), 2u);
    const std::string inClients = "CDCLIENTE IN (?, ?, ?)", inDepartments = "CDDEPTO IN (?, ?)";
    const std::string year = "CDFILIAL = '0001' AND DTENTRSAID BETWEEN '2024-01-01' AND '2024-12-31'";
    // Each case pairs options with the condition that must select the same rows. Cases without
    // --branch still expect branch 0001, and --branch 1 has to mean 0001. Where both lists are
    // used, the three clients come before the two departments, as their question marks do. The
    // budget range compares as text, which works because the numbers are padded to equal width.
    CheckEveryFormat({
        {"the year, everything else all",
         {"--branch", "0001", "--date-from", "01/01/2024", "--date-to", "31/12/2024"}, {}, year, {}},
        {"no date at all", {"--branch", "1"}, {}, "CDFILIAL = '0001'", {}},
        {"clients without their leading zeros",
         {"--branch", "0001", "--date-from", "01/01/2024", "--date-to", "31/12/2024", "--clients", Joined(clients, true)},
         {}, year + " AND " + inClients, clients},
        {"clients and departments as lists",
         {"--date-from", "01/01/2024", "--date-to", "31/12/2024", "--clients", Joined(clients, false), "--departments",
          Joined(departments, true)},
         {}, year + " AND " + inClients + " AND " + inDepartments,
         {clients[0], clients[1], clients[2], departments[0], departments[1]}},
        {"a budget range", {"--budget-from", "0066600000", "--budget-to", "0066609999"}, {},
         "CDFILIAL = '0001' AND NRORCA BETWEEN '0066600000' AND '0066609999'", {}},
        {"the budget argument presets the range", {"0066600481"}, {}, "CDFILIAL = '0001' AND NRORCA = '0066600481'", {}},
    });
}

TEST_F(BatchRun, RelativeDatesAndTheCriteriaFileGiveTheRowsOfTheirDays)
{
    const std::vector<std::string> clients = Codes("CDCLIENTE", 3);
    ASSERT_EQ(clients.size(), 3u);
    QTemporaryDir files;
    const QString criteriaFile = files.filePath("criteria.ini");
    {
        // The block destroys the QFile at its end, which closes it and writes its contents out
        // before the host reads the file.
        QFile ini(criteriaFile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[criteria]\nbranch=1\ndate-from=01/01/2024\ndate-to=31/01/2024\nclients=\"" +
                  Joined(clients, false).toUtf8() + "\"\n");
    }
    // From 2024-03-10, 45 days back is 2024-01-25: 10 days reach 29 February, 29 more reach 31
    // January, and 6 remain. In the last case the option moves the file's end date from 31 January
    // to 29 February, while its start date and clients stay in force.
    CheckEveryFormat({
        {"last month, on a pinned day",
         {"--date-from", "inicio-do-mes-passado", "--date-to", "fim-do-mes-passado"}, "2024-07-15",
         "CDFILIAL = '0001' AND DTENTRSAID BETWEEN '2024-06-01' AND '2024-06-30'", {}},
        {"the last 45 days", {"--date-from", "hoje-45", "--date-to", "hoje"}, "2024-03-10",
         "CDFILIAL = '0001' AND DTENTRSAID BETWEEN '2024-01-25' AND '2024-03-10'", {}},
        {"criteria file, an option over one of its keys", {"--criteria", criteriaFile, "--date-to", "29/02/2024"}, {},
         "CDFILIAL = '0001' AND DTENTRSAID BETWEEN '2024-01-01' AND '2024-02-29' AND CDCLIENTE IN (?, ?, ?)", clients},
    });
}

// What the screen refuses is refused with its own words, after the option or key that set the
// field at fault, and nothing is written.
TEST_F(BatchRun, RefusedCriteriaExitTwoWithTheScreensMessage)
{
    QTemporaryDir files;
    const QString criteriaFile = files.filePath("criteria.ini");
    {
        QFile ini(criteriaFile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[criteria]\nbudget-from=0000000009\nbudget-to=0000000001\n");
    }
    // The host must list the accepted words in exactly this order.
    const QString words = QString::fromUtf8("hoje, ontem, hoje-N, inicio-do-mes, fim-do-mes, inicio-do-mes-passado, "
                                            "fim-do-mes-passado, inicio-do-ano, inicio-do-ano-passado, fim-do-ano-passado");
    struct Case {
        QStringList arguments;
        QString message;
    };
    // A missing field is charged to the option that should have set it: --budget-to alone is
    // reported under --budget-from. In the list 1,999 only 999 is named, so the 1 is accepted
    // without its zeros, and the wording changes between one unknown code and several.
    const Case cases[] = {
        {{"--budget-from", "9", "--budget-to", "1"},
         "--budget-from: Orçamento inicial da devolução deve ser menor ou igual ao Orçamento final."},
        {{"--budget-to", "5"}, "--budget-from: Orçamento inicial da devolução deve ser informado."},
        {{"--criteria", criteriaFile},
         QFileInfo(criteriaFile).absoluteFilePath() +
             ": [criteria] budget-from: Orçamento inicial da devolução deve ser menor ou igual ao Orçamento final."},
        {{"--branch", "9999"}, "--branch: Filial não cadastrada."},
        {{"--date-from", "01/01/2024"}, "--date-to: Data final da expedição deve ser informada."},
        {{"--date-from", "31/12/2024", "--date-to", "01/01/2024"},
         "--date-from: Data inicial da expedição deve ser menor ou igual a data final."},
        {{"--date-from", "31/02/2024", "--date-to", "01/03/2024"}, "--date-from: Data inválida: 31/02/2024."},
        {{"--clients", ""}, "--clients: Cliente deve ser informado."},
        {{"--departments", "1,999"}, "--departments: o código 999 não está na lista do servidor."},
        {{"--clients", "1,77777777,88888888"}, "--clients: os códigos 77777777, 88888888 não estão na lista do servidor."},
        {{"--date-from", "amanha", "--date-to", "hoje"},
         "--date-from: 'amanha' não é uma data dd/mm/aaaa nem uma das palavras aceitas: " + words + "."},
        {{"--layout", "Inexistente"}, "--layout: não há cópia salva DGX512_Inexistente.json; não há cópias salvas."},
    };
    // All refusals below share this name, and since none may create the file, each check for its
    // absence holds for the runs before it too.
    const QString path = Out("refused.xlsx");
    // What a file or the test's variable says wrong is named with where it came from.
    const QString wrongKey = files.filePath("wrong.ini");
    {
        QFile ini(wrongKey);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[criteria]\nfilial=0001\n");
    }
    // These cases can also set the pretended day. The word ontem is good as a criterion, but
    // DGX_TODAY takes only a date.
    const struct {
        QStringList arguments;
        QString today;
        QString said;
    } usage[] = {
        {{"--criteria", wrongKey}, {},
         QFileInfo(wrongKey).absoluteFilePath() + ": [criteria] filial: chave desconhecida; as chaves são branch, "
                                                  "budget-from, budget-to, date-from, date-to, clients, departments."},
        {{"--criteria", files.filePath("absent.ini")}, {},
         "--criteria: o arquivo '" + files.filePath("absent.ini") + "' não existe ou não pode ser lido."},
        {{"--date-from", "hoje"}, "ontem", "DGX_TODAY = 'ontem' não é uma data aaaa-mm-dd"},
    };
    for (const auto& c : usage) {
        const ProgramRun run = Host(QStringList{"--export", path} << c.arguments, c.today);
        EXPECT_EQ(run.exitCode, 2) << run.All().toStdString();
        // Compares the beginning only, so further text may follow; the loop below includes the
        // line end and so fixes the whole first line.
        EXPECT_TRUE(run.err.startsWith("dgx-host: " + c.said)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ProgramRun run = Host(QStringList{"--export", path} << c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.All().toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("dgx-host: ") + QString::fromUtf8(c.message.toUtf8()) + u'\n'))
            << run.err.toStdString();
        // Standard output is kept for the line that reports a written file, so a refusal leaves it
        // empty.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// --layout runs a copy saved with "Salvar como", found by the name after DGX512_ in the user's
// folder; the buttons' last choice is not what a scheduled run follows.
TEST_F(BatchRun, LayoutRunsTheSavedCopyOfThatName)
{
    QFile installed(tree_->Path(kReports + "/DGX512.json"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QJsonObject definition = QJsonDocument::fromJson(installed.readAll()).object();
    // Makes sure the new title replaces one the report already has, because the title is what
    // tells the two definitions apart in the PDF.
    ASSERT_TRUE(definition.contains("title"));
    definition["title"] = QString::fromUtf8("Só para o agendamento");
    const QString folder = home_.path() + "/.local/share/dgx51200/reports";
    QDir().mkpath(folder);
    QFile copy(folder + "/DGX512_Agendado.json");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(QJsonDocument(definition).toJson());
    // Closed here because the object lives to the end of the test, and the host needs the complete
    // file on disk.
    copy.close();

    const QString pdf = Out("copy.pdf");
    const ProgramRun run = Host({"--export", pdf, "--layout", "Agendado", "--date-from", "01/03/2024", "--date-to",
                                 "31/03/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.All().toStdString();
    EXPECT_NE(PdfText(pdf).find("Só para o agendamento"), std::string::npos);
    // The user's last choice in the buttons' menu is that copy; a run without --layout still
    // runs the report's definition.
    QDir().mkpath(home_.path() + "/.config/dgx51200");
    QFile choice(home_.path() + "/.config/dgx51200/layout.ini");
    ASSERT_TRUE(choice.open(QIODevice::WriteOnly));
    choice.write("[DGX512]\ncopy=DGX512_Agendado.json\n");
    choice.close();
    // Writes over the PDF of the run before. Had the old file stayed, its title would still be
    // found and the check below would fail.
    const ProgramRun standard = Host({"--export", pdf, "--date-from", "01/03/2024", "--date-to", "31/03/2024"});
    ASSERT_EQ(standard.exitCode, 0) << standard.All().toStdString();
    EXPECT_EQ(PdfText(pdf).find("Só para o agendamento"), std::string::npos);
    // An unknown name is refused with the names that do exist, given as --layout takes them:
    // Agendado, without DGX512_ and .json.
    const ProgramRun other = Host({"--export", pdf, "--layout", "Outro"});
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_TRUE(other.err.contains("as cópias são: Agendado.")) << other.err.toStdString();
}

TEST_F(BatchRun, FailuresOfTheServerOrTheFileExitThreeAndLeaveNoFile)
{
    // A port nothing listens on: the server is down.
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one; closing the socket leaves
    // that port with no listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const std::uint16_t deadPort = probe.serverPort();
    probe.close();
    const QString file = Out("down.xlsx");
    const ProgramRun down = Host({"--export", file, "--branch", "0001"}, {}, deadPort);
    EXPECT_EQ(down.exitCode, 3) << down.All().toStdString();
    EXPECT_TRUE(down.err.contains("127.0.0.1:" + QString::number(deadPort))) << down.err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    // Looks at the whole folder and not just the target, so a half-written or temporary file left
    // under another name fails the test too.
    EXPECT_TRUE(QDir(out_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // The tests run as root, whom no folder's mode stops: a folder that cannot hold files is
    // one whose path goes through a plain file.
    QFile plain(Out("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Each format is written its own way, so each must report the folder's failure by itself and
    // name the target.
    for (const QString ext : {"xlsx", "csv", "pdf"}) {
        const QString target = Out("plain/report." + ext);
        const ProgramRun run = Host({"--export", target, "--branch", "0001"});
        EXPECT_EQ(run.exitCode, 3) << run.All().toStdString();
        EXPECT_TRUE(run.err.contains(target)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The plain file made above must be all there is, with nothing left beside it.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain"});
}

// No command line reaches Qt's abort: what is wrong is said in one line with the usage hint.
TEST_F(BatchRun, NoCommandLineAborts)
{
    const QString hint = QStringLiteral("Use dgx-host --help para ver as opções.\n");
    struct Case {
        const char* what;
        QStringList arguments;
        // True runs the case on Qt's offscreen platform; false leaves the platform unset. The
        // unknown option must give the same message both ways.
        bool display;
        QString message;
    };
    const Case cases[] = {
        {"unknown option, no display", {"--pdf", "x"}, false, "dgx-host: Unknown option 'pdf'.\n" + hint},
        {"unknown option, a display", {"--pdf", "x"}, true, "dgx-host: Unknown option 'pdf'.\n" + hint},
        {"value missing", {"--export"}, false, "dgx-host: Missing value after '--export'.\n" + hint},
        {"unknown format", {"--export", "x.txt"}, false,
         QString::fromUtf8("dgx-host: --export: 'x.txt' não termina em .pdf, .xlsx ou .csv; o formato segue a "
                           "extensão.\n") + hint},
        {"batch option without --export", {"--branch", "1"}, true,
         QString::fromUtf8("dgx-host: a opção --branch vale só com --export ARQUIVO.\n") + hint},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = Environment();
        if (c.display) env.insert("QT_QPA_PLATFORM", "offscreen");
        const ProgramRun run = RunProgram(tree_->Path(kHost), c.arguments, env);
        EXPECT_EQ(run.exitCode, 2) << c.what << ": " << run.All().toStdString();
        // Demands the complete text, so any additional line from Qt would fail the case.
        EXPECT_EQ(run.err, c.message) << c.what;
    }
    // Without a display, or with a platform that is not there, the screen cannot open: the way
    // to a report without one is named.
    const struct {
        QStringList arguments;
        // An empty text leaves QT_QPA_PLATFORM unset, so that a -platform among the arguments is
        // tested on its own.
        const char* platform;
        const char* said;
    } windowless[] = {
        {{}, "", "xvfb-run"},
        {{"123"}, "", "xvfb-run"},
        {{"-platform", "xcb", "123"}, "", "xvfb-run"},
        {{}, "xcb", "xvfb-run"},
        {{"-platform", "nenhuma"}, "", "'nenhuma'"},
    };
    for (const auto& c : windowless) {
        QProcessEnvironment env = Environment();
        if (*c.platform) env.insert("QT_QPA_PLATFORM", c.platform);
        const ProgramRun run = RunProgram(tree_->Path(kHost), c.arguments, env);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(u' ').toStdString() << ": " << run.All().toStdString();
        // Each message has to point to --export as the way without a screen, and also hold the
        // case's own text: the xvfb-run program, or the name of the platform that does not exist.
        EXPECT_TRUE(run.err.contains("--export") && run.err.contains(c.said)) << run.err.toStdString();
        // A single line end shows that none of Qt's own platform messages got through beside the
        // host's.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
    // A batch run starts the platform it needs whatever the command line asks for.
    const ProgramRun batch = Host({"-platform", "xcb", "--export", Out("any.csv")});
    EXPECT_EQ(batch.exitCode, 0) << batch.All().toStdString();
}

// The packaged monthly run: the timer and its service pass systemd's own check, and the
// service's commands, run as the user manager would run them, write last month's report.
TEST_F(BatchRun, MonthlyTimerIsValidAndItsServiceWritesLastMonth)
{
    QTemporaryDir units;
    QString service;
    for (const QString name : {"dgx51200-report.service", "dgx51200-report.timer"}) {
        QFile in(tree_->Path(kUserUnits + "/" + name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << in.fileName().toStdString();
        // The programs it names are those of the scratch root.
        QString text = QString::fromUtf8(in.readAll()).replace("=" + kHost, "=" + tree_->Path(kHost));
        // Kept for the second half of the test, which runs the commands of this same text.
        if (name.endsWith(".service")) service = text;
        // Both units go into one folder, and each file is closed at the end of its turn, before
        // systemd-analyze reads them.
        QFile out(units.filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    // With this day pinned, last month is 1 to 30 June 2024, the range expected at the end.
    QProcessEnvironment env = Environment("2024-07-10");
    const ProgramRun verify = RunProgram("systemd-analyze", {"verify", "--user", units.filePath("dgx51200-report.timer"),
                                                             units.filePath("dgx51200-report.service")}, env);
    EXPECT_EQ(verify.exitCode, 0) << verify.All().toStdString();
    EXPECT_TRUE(verify.err.isEmpty()) << verify.err.toStdString();
    // systemd regards a oneshot service as started only once its commands have finished, which
    // suits a job that writes a file and ends.
    EXPECT_TRUE(service.contains("Type=oneshot"));

    // The user's criteria file, as "Salvar critérios..." writes it; the server and the report
    // folder, which a user's client.ini would give.
    const QString config = home_.path() + "/.config";
    QDir().mkpath(config + "/dgx51200");
    {
        QFile ini(config + "/dgx51200/criteria.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The start date in 2020 is there to be overridden: if it took effect, the report would
        // reach back years and not match the rows of June alone.
        ini.write("[criteria]\nbranch=\"0001\"\ndate-from=\"01/01/2020\"\n");
    }
    // The service's commands are run as they are written, so the port and the report folder, which
    // Host gives as options, come through the environment.
    env.insert("DGX_SERVER_PORT", QString::number(server_->Port()));
    env.insert("DGX_REPORT_DIR", tree_->Path(kReports));
    // Runs the lines in the order they stand in the file, so the preparing commands must come
    // before ExecStart there, as systemd would run them first.
    for (const QString& line : service.split(u'\n')) {
        if (!line.startsWith("ExecStartPre=") && !line.startsWith("ExecStart=")) continue;
        // Cuts at the first equals sign, so later ones stay in the arguments. Then it does
        // systemd's part: %h becomes the home folder and %E the configuration folder. Splitting at
        // each space means that quoted arguments, or a path with a space in it, would not survive.
        QStringList words = line.mid(line.indexOf(u'=') + 1).replace("%h", home_.path()).replace("%E", config).split(u' ');
        const QString program = words.takeFirst();
        const ProgramRun run = RunProgram(program, words, env);
        // Stops at the first failing command, as the later ones build on it.
        ASSERT_EQ(run.exitCode, 0) << line.toStdString() << "\n" << run.All().toStdString();
    }
    // The output path comes from the service's own command, so a change of the name there has to
    // be made here too.
    const QString written = home_.path() + "/Relatorios/DGX512-mes-passado.xlsx";
    EXPECT_EQ(XlsxRows(written),
              Expected("CDFILIAL = '0001' AND DTENTRSAID BETWEEN '2024-06-01' AND '2024-06-30'", {}));
}

}  // namespace

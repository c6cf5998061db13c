/*
 * Drives a report base screen through a small derived form, from creation to printing. A test puts
 * a definition file in place, calls create(), sets f.fill to supply the parameters when a report
 * button is clicked, and then checks what the fixture collected: report windows in previews and
 * messages in DialogTestHooks. The definition has to be there before create(), because a screen
 * created without a readable one has its buttons disabled. Hooks stand in for the print dialog and
 * for the user's answers, so nothing waits for a person. The last test needs no form and checks
 * the criteria text directly.
 */
#include "BaseScreenFixture.h"
#include "printing/PrinterSettings.h"
#include "basescreen/ReportCriteriaText.h"
#include "core/DateUtils.h"
#include "printing/PrintDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QLabel>
#include <QPageSize>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>

namespace {

using basescreen_test::BaseScreenTest;
using basescreen_test::Preview;
using basescreen_test::TfrmTeste;

TEST_F(BaseScreenTest, CreationFindsTheDefinitionOrSaysWhyNotAndCompletes)
{
    struct Case {
        const char* label;
        const char* definition;  // nullptr: no file; "": the shipped one
        // Expected of all the buttons together, and also of ReportPath(), which must be empty
        // exactly when the buttons are off.
        bool enabled;
        std::string error;  // UTF-8, a part of the one message shown; empty: no message
    };
    const std::string dir = reportDir();
    const Case cases[] = {
        {"present", "", true, ""},
        {"absent", nullptr, false,
         "O arquivo contendo a definição do relatório de código 'DGX512' não foi encontrado no diretório '" + dir +
             "'."},
        {"malformed", R"({"code": "DGX512", "params": [)", false, "Definição de relatório '" + dir + "/DGX512.json'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes what the previous case left. The "absent" case writes nothing itself, so without
        // this it would find the shipped file of the "present" case.
        QFile::remove(QString::fromStdString(definitionPath()));
        // The null test comes first because the second condition reads the string's first
        // character. A null pointer falls through both branches and leaves the folder without a
        // definition.
        if (c.definition && !*c.definition) installShippedDefinition();
        else if (c.definition) writeDefinition(c.definition);
        // Each case must start with an empty record: "absent" leaves one message behind, and
        // "malformed" then expects exactly one of its own.
        pf::DialogTestHooks::Record();

        TfrmTeste& f = create();
        EXPECT_TRUE(f.createFinished);  // the derived create handler went on after the base's
        for (pf::TButtonFlat* b : buttons()) EXPECT_EQ(b->Enabled(), c.enabled) << b->Name();
        EXPECT_EQ(f.ReportPath().empty(), !c.enabled);
        const auto shown = errors();
        if (c.error.empty()) {
            EXPECT_TRUE(pf::DialogTestHooks::Shown().empty());
        } else {
            // Stops the test here when the count is wrong, since the next line reads shown[0].
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(pf::toUtf8(shown[0].text).find(c.error), std::string::npos) << pf::toUtf8(shown[0].text);
        }
        // Frees this case's form so that the next create() starts with no earlier screen alive.
        delete form.get();
    }
}

TEST_F(BaseScreenTest, DerivedLayoutIsReadBeforeCreateAndItsHandlersTakeTheEvents)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    // The derived create handler already saw the code that the layout gives to rpddPadrao, so the
    // layout was applied before the handler ran.
    EXPECT_EQ(f.codeAtCreate, "DGX512");
    EXPECT_EQ(f.rpddPadrao->ReportCode(), "DGX512");
    EXPECT_EQ(f.lblCodTela->Caption(), "TST00001");
    EXPECT_EQ(f.Name(), "frmTeste");
    // The base's own part of the layout.
    EXPECT_EQ(f.ClientWidth(), 399);
    EXPECT_EQ(f.ClientHeight(), 260);
    EXPECT_EQ(f.BorderStyle(), pf::TFormBorderStyle::bsSingle);
    // Together with the next check this means the two panels fill the client area with no gap or
    // overlap: the heights add up to the 260 above, and the lower one starts where the upper one
    // ends.
    EXPECT_EQ(f.panMenu->Height() + f.grbDadosRel->Height(), 260);
    EXPECT_EQ(f.grbDadosRel->Top(), f.panMenu->Height());
    EXPECT_EQ(f.sbtSalvarComo->Hint(), "Salvar como");
    EXPECT_EQ(f.msgPadrao->Msg("NovoCaption"), pf::cp("Título do relatório"));

    // The second argument is the cancel flag. Leaving it untouched lets the action go on.
    f.fill = [](pf::TParams& p, bool&) { fillBranch(p); };
    f.sbtPreview->click();
    EXPECT_EQ(f.ownPreviewClicks, 1);
    ASSERT_EQ(previews.size(), 1u);  // and the base's action ran from the derived handler
}

TEST_F(BaseScreenTest, ReportActionsBuildTheReportFromTheParametersTheEventFilled)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    // Dates count in days, so fractions are times of day and whole numbers can be added to move
    // the date. The result is dereferenced at once, which is fine for a date that exists.
    const double day = *pf::EncodeDate(2024, 3, 5);
    f.fill = [day](pf::TParams& p, bool&) {
        fillBranch(p);
        p.ParamByName("P_TNRORCAEVENTO").SetAsString("T");
        // Half a day makes this noon on 05/03/2024. The criteria line below shows the date alone,
        // and day + 30 comes out as 04/04/2024: 26 days to the end of March, then 4 more.
        p.ParamByName("P_INIDTENTRSAID").SetAsVariant(pf::Variant(pf::DateTime{day + 0.5}));
        p.ParamByName("P_FINDTENTRSAID").SetAsVariant(pf::Variant(pf::DateTime{day + 30}));
        p.ParamByName("P_TDTENTRSAID").SetAsVariant(pf::Variant(""));
        p.ParamByName("P_TCDCLIENTE").SetAsVariant(pf::Variant("T"));
        p.ParamByName("P_TCDDEPTO").SetAsVariant(pf::Variant("T"));
    };
    int printed = 0;
    const QString pdf = data.filePath(QStringLiteral("impresso.pdf"));
    // Takes the place of the print dialog. Returning true stands for the user accepting, and the
    // PDF output keeps the test from needing a real printer. setupOnly must be false here, as this
    // is a print and not the printer setup.
    pf::SetPrintDialogHook([&](QPrinter& printer, bool setupOnly) {
        EXPECT_FALSE(setupOnly);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ++printed;
        return true;
    });
    struct Case {
        pf::TButtonFlat* button;
        const char* window;  // empty: no window, the report goes to the printer
    };
    // The printed counter is not reset between cases, so the expected value of 1 holds because a
    // single case prints.
    const Case cases[] = {{f.sbtPreview, "frmReportPreview"}, {f.sbtPrint, ""}, {f.sbtReportEdit, "frmReportEditor"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->Name());
        // The size check below has to count the windows of this click alone.
        previews.clear();
        c.button->click();
        // The text after << is evaluated only when the assertion fails, so errors()[0] is not read
        // from an empty list.
        ASSERT_TRUE(errors().empty()) << pf::toUtf8(errors()[0].text);
        if (!*c.window) {
            EXPECT_TRUE(previews.empty());
            EXPECT_EQ(printed, 1);
            // QFileInfo gives size 0 for a file that does not exist, so this fails for a missing
            // PDF as well as for a nearly empty one.
            EXPECT_GT(QFileInfo(pdf).size(), 1000);
            continue;
        }
        ASSERT_EQ(previews.size(), 1u);
        const Preview& p = previews[0];
        EXPECT_EQ(p.window, c.window);
        EXPECT_NE(p.title.find("DGX512"), std::string::npos);
        EXPECT_GT(p.rows, 0u);
        EXPECT_GE(p.pages, 1);
        // Has to be an ASSERT, because the lines below index into the list.
        ASSERT_EQ(p.criteria.size(), 6u);
        EXPECT_EQ(p.criteria[0].first, "Filial");
        // rfind with position 0 can match only at the start, so this is a "starts with" test. The
        // branch's name after the dash is left open.
        EXPECT_EQ(p.criteria[0].second.rfind("0001 - ", 0), 0u) << p.criteria[0].second;  // with its name
        EXPECT_EQ(p.criteria[1].first, "Filial do pedido");
        EXPECT_EQ(p.criteria[1].second, "Todos");  // not filled: returns ordered through any branch
        EXPECT_EQ(p.criteria[2].second, "Todos");
        EXPECT_EQ(pf::toUtf8(p.criteria[3].second), "de 05/03/2024 até 04/04/2024");
        EXPECT_EQ(p.criteria[4].second, "Todos");
        // Compares the order of the columns as well as their names.
        EXPECT_EQ(p.columns, (std::vector<std::string>{"DTENTRSAID", "NRORCA", "CDFILIPEDORC", "QTDEVOLVIDA",
                                                        "VRDEVOLVIDO"}));
    }
}

TEST_F(BaseScreenTest, AGuardWithoutItsFlagIsReportedByNameAndTheScreenStaysUsable)
{
    // P_CDCLIENTE is declared without P_TCDCLIENTE, while the department's flag is declared. The
    // message therefore has to name the right missing flag.
    writeDefinition(R"({"code": "DGX512", "params": [{"name": "P_CDCLIENTE"}, {"name": "P_CDDEPTO"},
                                                     {"name": "P_TCDDEPTO"}]})");
    TfrmTeste& f = create();
    // The client group as a criteria screen fills it: the guard, then its flag.
    f.fill = [](pf::TParams& p, bool&) {
        // The check covers the guard parameter alone. It passes here, and the lookup of the flag
        // two lines below is what fails on the first click.
        if (pf::ExistParam(p, "P_CDCLIENTE")) {
            p.ParamByName("P_CDCLIENTE").SetAsVariant(pf::Variant(""));
            p.ParamByName("P_TCDCLIENTE").SetAsVariant(pf::Variant("T"));
        }
    };
    f.sbtPreview->click();
    EXPECT_TRUE(previews.empty());
    auto shown = errors();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(pf::cp("Parâmetro 'P_TCDCLIENTE' não encontrado.")), std::string::npos)
        << pf::toUtf8(shown[0].text);
    // The message also names the report, so the user can tell which definition lacks the
    // parameter.
    EXPECT_NE(shown[0].text.find("DGX512"), std::string::npos);

    // Still usable: the buttons stay on, and once the definition declares the flag the same
    // screen runs the action (each action reads the definition anew).
    for (pf::TButtonFlat* b : buttons()) EXPECT_TRUE(b->Enabled());
    // Besides the missing flag this declares P_CDFILIAL, which the new fill handler sets through
    // fillBranch, and a source for the rows expected below.
    writeDefinition(R"({"code": "DGX512", "params": [{"name": "P_CDFILIAL"}, {"name": "P_CDCLIENTE"},
                                                     {"name": "P_TCDCLIENTE"}],
                        "source": {"server": "DGX51200.rdmDevolucao", "method": "GetRelDevolucao"}})");
    // The initialiser copies the old handler before the assignment replaces it. Captured by
    // reference, f.fill would end up calling itself without end.
    f.fill = [fill = f.fill](pf::TParams& p, bool& cancel) {
        fillBranch(p);
        fill(p, cancel);
    };
    f.sbtPreview->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_GT(previews[0].rows, 0u);
    // Nothing was cleared in between, so this is still the message of the first click and the
    // second one added none.
    EXPECT_EQ(errors().size(), 1u);
}

// What goes wrong once the screen is open is found when an action starts: it is told in one
// message, the action ends there without a word more and without a report window, and once the
// cause is gone the same screen runs the next action.
TEST_F(BaseScreenTest, AFailureAtAnActionIsToldOnceAndTheScreenRunsTheNextOne)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    f.fill = [](pf::TParams& p, bool&) { fillBranch(p); };
    const std::string dir = reportDir();
    // Kept so that the user's data folder can be put back after the case that redirects it.
    const QByteArray dataHome = data.path().toUtf8();
    const QString notAFolder = config.filePath(QStringLiteral("um-arquivo"));
    // A plain file where a folder is expected: no directory can be created beneath it, whatever
    // rights the test runs with. The temporary stream closes at the end of the statement, so the
    // file is on disk from here on.
    std::ofstream(notAFolder.toStdString()) << "x";
    // Returns the shipped definition with the first occurrence of one text replaced. If the text
    // is not found, the expectation fails and the definition comes back unchanged, because
    // replace() at npos would throw.
    const auto shippedWith = [](const std::string& from, const std::string& to) {
        QFile shipped(QStringLiteral(DGX_REPORTS_SOURCE_DIR "/DGX512.json"));
        EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
        std::string json = shipped.readAll().toStdString();
        const auto at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? json : json.replace(at, from.size(), to);
    };
    struct Case {
        const char* label;
        std::function<void()> breakIt;
        // A pointer to member, so that the table can name a button of the base class and the loop
        // can apply it to the open form.
        pf::TButtonFlat* pf::TfrmDadosGerRel::*button;
        std::string error;  // UTF-8, a part of the one message shown
    };
    const Case cases[] = {
        {"definition gone", [&] { QFile::remove(QString::fromStdString(definitionPath())); },
         &pf::TfrmDadosGerRel::sbtPreview,
         "O arquivo contendo a definição do relatório de código 'DGX512' não foi encontrado no diretório '" + dir +
             "'."},
        {"definition malformed", [&] { writeDefinition(R"({"code": "DGX512", "params": [)"); },
         &pf::TfrmDadosGerRel::sbtReportEdit, "Definição de relatório '" + dir + "/DGX512.json'"},
        {"report folder setting blank", [] { qputenv("DGX_REPORT_DIR", "   "); }, &pf::TfrmDadosGerRel::sbtPrint,
         "Configuração inválida: DGX_REPORT_DIR"},
        {"a column the rows lack",
         [&] { writeDefinition(shippedWith(R"({"field": "NRORCA")", R"({"field": "NAOEXISTE")")); },
         &pf::TfrmDadosGerRel::sbtPreview, "O campo 'NAOEXISTE' da definição do relatório não existe nos dados"},
        {"user folder cannot be made",
         [&] {
             qputenv("XDG_DATA_HOME", notAFolder.toUtf8());
             // The action asks for a title before it writes the copy. Accepting that prompt is
             // what lets it get as far as the folder that cannot be made.
             pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrOk, "Cópia", false});
         },
         &pf::TfrmDadosGerRel::sbtSalvarComo, "Não foi possível criar a pasta de relatórios do usuário"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the messages of the previous case, which would otherwise be counted in the checks
        // for exactly one message.
        pf::DialogTestHooks::Record();
        previews.clear();
        c.breakIt();
        (f.*c.button)->click();
        EXPECT_TRUE(previews.empty());
        const auto shown = errors();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(pf::toUtf8(shown[0].text).find(c.error), std::string::npos) << pf::toUtf8(shown[0].text);
        EXPECT_EQ(pf::DialogTestHooks::Shown().back().text, shown[0].text);  // nothing after it
        for (pf::TButtonFlat* b : buttons()) EXPECT_TRUE(b->Enabled()) << b->Name();

        // Undoes every kind of breakage in the table, whichever one this case caused. The form
        // itself is not created again, since its recovery is what is being checked.
        installShippedDefinition();
        qputenv("DGX_REPORT_DIR", reports.path().toUtf8());
        qputenv("XDG_DATA_HOME", dataHome);
        f.sbtPreview->click();
        ASSERT_EQ(previews.size(), 1u);
        EXPECT_GT(previews[0].rows, 0u);
        // Still the one message of the failed action: the successful preview added nothing.
        EXPECT_EQ(errors().size(), 1u);
    }
}

TEST_F(BaseScreenTest, CancelFromTheEventEndsTheActionSilently)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    int asked = 0;
    f.fill = [&](pf::TParams&, bool& cancel) {
        ++asked;
        cancel = true;
    };
    f.sbtPreview->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(previews.empty());
    // Looks at all recorded messages and not just errors(), so a mere notice about the cancelled
    // action would fail too.
    EXPECT_TRUE(pf::DialogTestHooks::Shown().empty());
}

TEST_F(BaseScreenTest, ClosingReleasesTheScreen)
{
    installShippedDefinition();
    create();
    // Starts from a value other than the expected one, so the check shows that FormClose itself
    // changed it.
    pf::TCloseAction action = pf::TCloseAction::caHide;
    form->FormClose(form.get(), action);
    EXPECT_EQ(action, pf::TCloseAction::caFree);
    form->Show();
    form->Close();
    // Qt carries out a deferred deletion from the event loop, and none is running here. Without
    // this call the form would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The fixture's pointer is a guarded one that turns null when the form is destroyed, so this
    // tells that it was really deleted and not just hidden.
    EXPECT_FALSE(form);
}

TEST_F(BaseScreenTest, SalvarComoWritesRetitledCopiesAndNeverOverwrites)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    const std::string title = pf::cp("Devoluções de março");
    // The same title twice, so that the second copy meets the file name the first one took.
    for (int i = 0; i < 2; ++i) {
        pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrOk, title, false});
        f.sbtSalvarComo->click();
    }
    ASSERT_TRUE(errors().empty());
    const QDir copies(data.path() + QStringLiteral("/dgx51200/reports"));
    const QStringList files = copies.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Sorted by name, '-' comes before '.', so the second copy is listed first and files[1] is the
    // first one saved. The names carry the title without accents and with underscores for spaces.
    ASSERT_EQ(files, (QStringList{QStringLiteral("DGX512_Devolucoes_de_marco-2.json"),
                                  QStringLiteral("DGX512_Devolucoes_de_marco.json")}));
    QFile copy(copies.filePath(files[1]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QJsonObject obj = QJsonDocument::fromJson(copy.readAll()).object();
    // Accents are dropped from the file name only. The title inside the copy keeps them.
    EXPECT_EQ(obj.value(u"title").toString(), QStringLiteral("Devoluções de março"));
    // The copy still has the parameters of the definition and is not just a title.
    EXPECT_EQ(obj.value(u"params").toArray().size(), 12);

    // The prompt asked with the base screen's own texts; a cancel writes nothing.
    const auto& shown = pf::DialogTestHooks::Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].caption, pf::cp("Título do relatório"));
    // The answer carries a title even though it cancels, so a third file would appear if the text
    // were used without looking at the button.
    pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrCancel, title, false});
    f.sbtSalvarComo->click();
    EXPECT_EQ(copies.entryList({QStringLiteral("*.json")}, QDir::Files).size(), 2);
}

TEST_F(BaseScreenTest, PrinterSetupIsRememberedForLaterSessionsAndACancelKeepsIt)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    QPrinter& session = pf::SessionPrinter();
    // The session printer is shared beyond this test. Its layout is put back on the last line so
    // that later tests do not inherit A5 landscape.
    const QPageLayout before = session.pageLayout();
    const QString ini = config.filePath(QStringLiteral("dgx51200/printer.ini"));

    pf::SetPrintDialogHook([](QPrinter& p, bool setupOnly) {
        EXPECT_TRUE(setupOnly);
        // Changes the printer and then cancels, so that a version which saved the settings
        // regardless of the answer would write the file.
        p.setPageSize(QPageSize(QPageSize::A5));
        return false;  // cancelled
    });
    f.sbtConfigImpr->click();
    EXPECT_FALSE(QFile::exists(ini));

    pf::SetPrintDialogHook([](QPrinter& p, bool) {
        p.setPageSize(QPageSize(QPageSize::A5));
        p.setPageOrientation(QPageLayout::Landscape);
        p.setPageMargins(QMarginsF(7, 8, 9, 10), QPageLayout::Millimeter);
        return true;
    });
    f.sbtConfigImpr->click();
    ASSERT_TRUE(QFile::exists(ini));
    // A printer separate from the session's, so its layout can have come only from the stored
    // settings.
    QPrinter later;  // as the next session's printer starts
    pf::RestorePrinterSettings(later);
    EXPECT_EQ(later.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(later.pageLayout().orientation(), QPageLayout::Landscape);
    // Each side was given a different margin, so a mix-up would show: the top is the second value,
    // 8. The tolerance allows for rounding when margins are converted between units.
    EXPECT_NEAR(later.pageLayout().margins(QPageLayout::Millimeter).top(), 8, 0.01);
    session.setPageLayout(before);
}

TEST_F(BaseScreenTest, ThePreviewPagesZoomsAndPaintsRealPages)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    f.fill = [](pf::TParams& p, bool&) { fillBranch(p); };
    // Runs while the preview is open, in the user's place. It returns an int, so it uses EXPECT
    // checks: a gtest ASSERT returns without a value and would not compile here.
    onWindow = [](QDialog& w) {
        auto& preview = dynamic_cast<pf::ReportPreview&>(w);
        preview.FinishLayout();
        const int pages = preview.Document().PageCount();
        EXPECT_GT(pages, 3);
        auto* spin = w.findChild<QSpinBox*>(QStringLiteral("spnPage"));
        auto* label = w.findChild<QLabel*>(QStringLiteral("lblPages"));
        EXPECT_EQ(label->text().toStdString(), "de " + std::to_string(pages));
        w.findChild<QToolButton*>(QStringLiteral("btnLast"))->click();
        // Page() counts from 0 and the spin box from 1. With 5 pages the last one is Page() 4 and
        // shows as 5, and setting the box to 2 below gives Page() 1.
        EXPECT_EQ(preview.Page(), pages - 1);
        EXPECT_EQ(spin->value(), pages);
        w.findChild<QToolButton*>(QStringLiteral("btnNext"))->click();  // nothing past the last
        EXPECT_EQ(preview.Page(), pages - 1);
        spin->setValue(2);
        EXPECT_EQ(preview.Page(), 1);

        auto* view = w.findChild<QWidget*>(QStringLiteral("pageView"));
        auto* zoom = w.findChild<QComboBox*>(QStringLiteral("cmbZoom"));
        zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
        const int width100 = view->width();
        zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
        // 24 pixels of the view's width do not scale with the zoom, so they are taken off on both
        // sides. A width of 824 at 100% means a sheet of 800, and about 1624 is expected at 200%.
        // The tolerance covers rounding.
        EXPECT_NEAR(view->width() - 24, 2 * (width100 - 24), 2);
        // Ink on the sheet: the page was painted, not just the paper.
        const QImage page = view->grab().toImage();
        int dark = 0;
        // Samples every third pixel in both directions, about a ninth of the image, and adds 1 for
        // each that is darker than grey level 100.
        for (int y = 0; y < page.height(); y += 3)
            for (int x = 0; x < page.width(); x += 3) dark += qGray(page.pixel(x, y)) < 100;
        EXPECT_GT(dark, 200);
        return int(QDialog::Accepted);
    };
    f.sbtPreview->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(BaseScreenTest, CancellingTheProgressWindowStopsThePrintAndLeavesTheScreenAsItWas)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    f.fill = [](pf::TParams& p, bool&) { fillBranch(p); };
    const QString pdf = data.filePath(QStringLiteral("cancelado.pdf"));
    pf::SetPrintDialogHook([&](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The user presses Cancel as soon as the progress window shows.
        QTimer::singleShot(0, qApp, [] {
            // The timer fires once events are processed again, after this hook has returned. The
            // test holds no pointer to the progress window, so it looks for a visible one among
            // the top-level widgets.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) progress->cancel();
        });
        return true;
    });
    f.sbtPrint->click();
    // A cancelled print must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(pf::DialogTestHooks::Shown().empty());
    for (pf::TButtonFlat* b : buttons()) EXPECT_TRUE(b->Enabled());
}

// A code is named by the server's names first, by the rows' second, and shown alone without
// either; an empty value restricts nothing.
TEST(CriteriaLines, NameCodesFromTheServerThenFromTheRows)
{
    pf::ReportDefinition def;
    // The last two texts are the row columns holding the code and its name. The second criterion
    // has no name column, so its code can only be shown alone.
    def.criteria = {
        {pf::ReportCriterion::Kind::Value, "Filial", "P_CDFILIAL", "", "", "", "CDFILIAL", "NMFILIAL"},
        {pf::ReportCriterion::Kind::Value, "Filial do pedido", "P_CDFILIPEDORC", "", "", "", "CDFILIPEDORC", ""},
        {pf::ReportCriterion::Kind::List, "Clientes", "P_CDCLIENTE", "", "", "P_TCDCLIENTE", "CDCLIENTE", "NMCLIENTE"},
    };
    pf::PacketWriter w({{"CDFILIAL", pf::FieldType::String, 4}, {"NMFILIAL", pf::FieldType::String, 30},
                        {"CDFILIPEDORC", pf::FieldType::String, 4}, {"CDCLIENTE", pf::FieldType::String, 8},
                        {"NMCLIENTE", pf::FieldType::String, 30}});
    // Five texts for the five columns declared above, in the same order, make one row.
    for (const char* v : {"0001", "Filial das linhas", "0002", "00000002", "Cliente das linhas"}) w.AddText(v);
    const pf::DataPacket rows = pf::DataPacket::Decode(w.Finish());
    pf::CriteriaNames names;
    names.Add("P_CDDEPTO", "00000003", "Departamento");  // another parameter's code
    // Written in lower case while the criterion has P_CDCLIENTE, so names must be found whatever
    // the case.
    names.Add("p_cdcliente", "00000001", "Cliente do servidor");
    names.Add("P_CDFILIAL", "0001", "Filial do servidor");

    struct Case {
        const char* label;
        const char* ordering;
        std::vector<std::string> expected;  // the three values, UTF-8
    };
    // Branch 0001 is named by both sources and takes the server's name. Of the clients, 00000001
    // is known to the server, 00000002 only to the row, and 00000003 only under P_CDDEPTO, which
    // must not count, so it stays bare.
    const Case cases[] = {
        {"server's names, then the rows'", "0002",
         {"0001 - Filial do servidor", "0002", "00000001 - Cliente do servidor, 00000002 - Cliente das linhas, 00000003"}},
        {"any ordering branch", "", {"0001 - Filial do servidor", "Todos",
                                     "00000001 - Cliente do servidor, 00000002 - Cliente das linhas, 00000003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pf::TParams params;
        params.CreateParam(pf::TFieldType::ftString, "P_CDFILIAL").SetAsString("0001");
        params.CreateParam(pf::TFieldType::ftString, "P_CDFILIPEDORC").SetAsString(c.ordering);
        // The list arrives quoted and separated by commas. The expected text has no quotes and
        // puts ", " between the entries.
        params.CreateParam(pf::TFieldType::ftString, "P_CDCLIENTE").SetAsString("'00000001','00000002','00000003'");
        params.CreateParam(pf::TFieldType::ftString, "P_TCDCLIENTE").SetAsString("");
        std::vector<std::string> values;
        for (const auto& line : pf::DescribeCriteria(def, params, rows, names)) values.push_back(pf::toUtf8(line.second));
        EXPECT_EQ(values, c.expected);
    }
    // Without the server's names, the rows' stay.
    pf::TParams params;
    // Only the first criterion has its parameter here, and only its line is checked.
    params.CreateParam(pf::TFieldType::ftString, "P_CDFILIAL").SetAsString("0001");
    EXPECT_EQ(pf::DescribeCriteria(def, params, rows)[0].second, "0001 - Filial das linhas");
}

}  // namespace

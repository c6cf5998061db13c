// The screen from the keyboard alone, as a screen reader sees it, and readable when disabled.
#include "CriteriaFixture.h"

#include "basescreen/ReportDialogs.h"
#include "forms/Contrast.h"
#include "printing/PrintDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace dgx::test {
namespace {

using KeyboardTest = CriteriaTest;

// Asks Qt's accessibility interface, the source a screen reader uses, rather than the widget's own
// properties. The widget must be one Qt can supply an interface for, as the result is used
// directly.
std::string accessible(QWidget* widget, QAccessible::Text what)
{
    return QAccessible::queryAccessibleInterface(widget)->text(what).toStdString();
}

// The branch code is emptied before each key, so the action stops at its branch check with a
// message and the focus in the code. That message proves the key reached the action although a
// budget field held the focus, and the print hook proves that no print dialog followed.
TEST_F(KeyboardTest, TheReportKeysRunTheirActionsWithTheScreensChecksFromInsideAField)
{
    struct Case {
        QKeyCombination key;
        const char* what;
    };
    const Case cases[] = {
        {Qt::Key_F5, "F5"},
        {Qt::CTRL | Qt::Key_Return, "Ctrl+Enter"},
        {Qt::CTRL | Qt::Key_P, "Ctrl+P"},
        {Qt::CTRL | Qt::Key_E, "Ctrl+E"},
    };
    std::vector<std::string> dialogs;
    // Records which dialog was asked for: "setup" for the printer setup alone, "print" otherwise.
    // The lambda refers to the local list, so the earlier hook must be put back before the test
    // returns.
    const pf::PrintDialogHook before = pf::SetPrintDialogHook([&](QPrinter&, bool setupOnly) {
        dialogs.push_back(setupOnly ? "setup" : "print");
        return false;
    });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        ASSERT_TRUE(f.sbtPreview->Enabled());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            f.medCdFilial->SetText("");
            TypeInto(f.medIniNrOrca, "12");
            NewMessages();
            QTest::keyClick(QApplication::focusWidget(), c.key.key(), c.key.keyboardModifiers());
            // The branch check of the report actions, as a click on the button runs it.
            EXPECT_EQ(NewMessages(), Said("Filial deve ser informada."));
            EXPECT_EQ(Focused(f), "medCdFilial");
        }
        // The branch code is still empty from the last case, yet the setup dialog is expected:
        // this key does not depend on the branch check.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    });
    pf::SetPrintDialogHook(before);
    EXPECT_EQ(dialogs, std::vector<std::string>{"setup"}) << "Ctrl+Shift+P sets the printer up";
}

TEST_F(KeyboardTest, F9InTheBranchCodeSearchesTheBranches)
{
    // Row 2 is the third branch, counted from zero. It has to differ from the branch the screen
    // opens with, or the comparison of the code before and after would prove nothing.
    DriveLists([](pf::ListPickDialog& d) { Choose(d, 2); });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        f.medCdFilial->SetFocus();
        const std::string before = f.medCdFilial->Text();
        QTest::keyClick(f.medCdFilial->Widget(), Qt::Key_F9);
        EXPECT_EQ(ListsShown(), 1);
        EXPECT_NE(f.medCdFilial->Text(), before);
        EXPECT_FALSE(f.edtNmFilial->Text().empty());
        EXPECT_EQ(Focused(f), "medCdFilial");
    });
    EXPECT_TRUE(Messages().empty());
}

// Three texts are kept apart for each toolbar button: the hint stays as the layout has it, the
// tooltip adds the keys, and the accessible name equals the hint. For the print button these are
// "Imprimir", "Imprimir (Ctrl+P)" and "Imprimir".
TEST_F(KeyboardTest, EveryButtonIsNamedAndTellsItsKeysAndTheLayoutsHintsStay)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        const std::map<pf::TButtonFlat*, std::pair<const char*, const char*>> toolbar = {
            {f.sbtPreview, {"Visualizar", "Visualizar (F5, Ctrl+Enter)"}},
            {f.sbtPrint, {"Imprimir", "Imprimir (Ctrl+P)"}},
            {f.sbtReportEdit, {"Editar relatório", "Editar relatório (Ctrl+E)"}},
            {f.sbtConfigImpr, {"Configurar impressora", "Configurar impressora (Ctrl+Shift+P)"}},
            {f.sbtSalvarComo, {"Salvar como", "Salvar como (Ctrl+Shift+S)"}},
        };
        for (const auto& [button, texts] : toolbar) {
            SCOPED_TRACE(button->Name());
            EXPECT_EQ(accessible(button, QAccessible::Name), texts.first);
            EXPECT_EQ(accessible(button, QAccessible::Description), button->Name());
            EXPECT_EQ(U(button->Hint()), texts.first);
            EXPECT_EQ(button->toolTip().toStdString(), texts.second);
        }
        EXPECT_EQ(accessible(f.btnPesqFili, QAccessible::Name), "Pesquisar filial");
        EXPECT_EQ(f.btnPesqFili->Hint(), "Pesquisar");
        for (pf::TDateEditPlus* date : {f.depIniDtExp, f.depFinDtExp}) {
            // Each comparison adds 0 or 1, so the sum must be exactly one: other tool buttons
            // inside the date edit are allowed, but a missing or second calendar button fails.
            int named = 0;
            for (QToolButton* b : date->findChildren<QToolButton*>())
                named += accessible(b, QAccessible::Name) == "Abrir calendário";
            EXPECT_EQ(named, 1) << date->Name();
        }
    });
}

// Judges the pixels actually drawn rather than the palette, so a style that greys out disabled
// text is caught as well.
TEST_F(KeyboardTest, TheDisabledBranchNameIsReadableOnItsBackground)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        // An empty name would draw no text, and there would be nothing to measure.
        ASSERT_FALSE(f.edtNmFilial->Text().empty());
        EXPECT_FALSE(f.edtNmFilial->Widget()->isEnabled());
        const QImage image = f.edtNmFilial->Widget()->grab().toImage();
        // The field's background is its commonest colour inside the frame; the text's colour is
        // the one that stands out most from it, where a stroke covers a whole pixel.
        std::map<QRgb, int> counts;
        // Three pixels are left out on each side: a 100 by 20 image has x from 3 to 96 and y from
        // 3 to 16 counted, 1316 pixels.
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x) ++counts[image.pixel(x, y)];
        const QColor background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                      return a.second < b.second;
                                  })->first;
        double strongest = 1.0;
        int inked = 0;
        // Every distinct colour is compared once and weighted by its pixel count. Two readable
        // shades of 15 and 10 pixels give 25 inked pixels and pass the limit of 20 together,
        // though neither would alone.
        for (const auto& [rgb, n] : counts) {
            const double ratio = pf::ContrastRatio(QColor(rgb), background);
            strongest = std::max(strongest, ratio);
            if (ratio >= pf::kReadableContrast) inked += n;
        }
        EXPECT_GE(strongest, pf::kReadableContrast) << "background " << background.name().toStdString();
        EXPECT_GT(inked, 20) << "the text, not a stray pixel, reaches the contrast";
    });
}

}  // namespace
}  // namespace dgx::test

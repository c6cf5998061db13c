// The report screen and its preview from the keyboard, and what a screen reader is told of them.
#include "BaseScreenFixture.h"
#include "printing/PrintDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <map>

namespace {

using basescreen_test::BaseScreenTest;
using basescreen_test::TfrmTeste;

// Key presses reach a window's shortcuts only while it is active, so tests call this before
// pressing any. A failed ASSERT leaves just this helper: the test goes on, already marked as
// failed.
void activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A key as the user presses it, on the widget that has the focus (the window when none has).
void press(QWidget& window, QKeyCombination key)
{
    // Looked up at each press, because an earlier key may have moved the focus.
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(to, key.key(), key.keyboardModifiers());
}

// The name a screen reader would announce. A widget without an accessible interface gives a marker
// text, so the comparison fails readably instead of dereferencing null.
std::string nameOf(QWidget* widget)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    return a ? a->text(QAccessible::Name).toStdString() : "<no interface>";
}

TEST_F(BaseScreenTest, EachKeyRunsWhatAClickOnItsButtonRunsAndTheTooltipTellsIt)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    std::vector<std::string> ran;
    // Replaces the handlers on the buttons, so a key records the button's name and no report is
    // run or window opened.
    for (pf::TButtonFlat* b : buttons()) b->OnClick = [&ran](pf::TComponent* s) { ran.push_back(s->Name()); };
    activate(f);
    struct Case {
        QKeyCombination key;
        const char* button;
    };
    // Ctrl+Enter is listed twice because the keypad's Enter is a different key and carries a
    // modifier of its own. P appears with and without Shift, and the two must not be confused.
    const Case cases[] = {
        {Qt::Key_F5, "sbtPreview"},
        {Qt::CTRL | Qt::Key_Return, "sbtPreview"},
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter), "sbtPreview"},
        {Qt::CTRL | Qt::Key_P, "sbtPrint"},
        {Qt::CTRL | Qt::Key_E, "sbtReportEdit"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_P, "sbtConfigImpr"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "sbtSalvarComo"},
    };
    for (const Case& c : cases) {
        ran.clear();
        press(f, c.key);
        // Compares the whole list, so a key that ran its button twice, or a second button as well,
        // fails too.
        EXPECT_EQ(ran, std::vector<std::string>{c.button}) << QKeySequence(c.key).toString().toStdString();
    }
    // A disabled button's key does nothing, as a click on it does.
    for (pf::TButtonFlat* b : buttons()) b->SetEnabled(false);
    ran.clear();
    for (const Case& c : cases) press(f, c.key);
    EXPECT_TRUE(ran.empty());

    // Each tooltip is expected to give the action and then its keys. The keypad variant is not
    // listed apart.
    const std::map<std::string, std::string> tips = {
        {"sbtPreview", "Visualizar (F5, Ctrl+Enter)"},       {"sbtPrint", "Imprimir (Ctrl+P)"},
        {"sbtReportEdit", "Editar relatório (Ctrl+E)"},     {"sbtConfigImpr", "Configurar impressora (Ctrl+Shift+P)"},
        {"sbtSalvarComo", "Salvar como (Ctrl+Shift+S)"},
    };
    for (pf::TButtonFlat* b : buttons()) {
        SCOPED_TRACE(b->Name());
        // at() throws for a name not in the map, so a button added without an entry here fails the
        // test.
        EXPECT_EQ(b->toolTip().toStdString(), tips.at(b->Name()));
        // Named by its hint; the component name stays where tests and scripts look for it.
        EXPECT_EQ(nameOf(b), pf::toQString(b->Hint()).toStdString());
        // The accessible description carries the component name, which keeps it apart from the
        // name that is read to the user.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Description).toStdString(), b->Name());
    }
}

TEST_F(BaseScreenTest, ThePreviewTakesItsKeysAndTellsAScreenReaderThePageAndItsText)
{
    installShippedDefinition();
    TfrmTeste& f = create();
    f.fill = [](pf::TParams& p, bool&) { fillBranch(p); };
    std::vector<std::string> asked;
    pf::SetSaveFileHook([&](const std::string& suffix) {
        asked.push_back("save " + suffix);
        return std::string();
    });
    // Notes which dialog was asked for and returns false, as a cancelled one does, so nothing is
    // printed.
    pf::SetPrintDialogHook([&](QPrinter&, bool setupOnly) {
        asked.push_back(setupOnly ? "setup" : "print");
        return false;
    });
    // Set while the window is still open to inspection, because the handler's reference to it
    // cannot be used after the click has returned.
    bool closed = false;
    onWindow = [&](QDialog& w) {
        auto& preview = dynamic_cast<pf::ReportPreview&>(w);
        preview.FinishLayout();
        const int pages = preview.Document().PageCount();
        EXPECT_GT(pages, 3);
        activate(w);
        struct Step {
            Qt::Key key;
            int page;
        };
        // The expected pages count from 0 and each step starts where the last one ended: 1, 2,
        // back to 1, then the end. PageDown on the last page and PageUp on the first must leave
        // the page as it is.
        for (const Step& s : {Step{Qt::Key_PageDown, 1}, Step{Qt::Key_PageDown, 2}, Step{Qt::Key_PageUp, 1},
                              Step{Qt::Key_End, pages - 1}, Step{Qt::Key_PageDown, pages - 1}, Step{Qt::Key_Home, 0},
                              Step{Qt::Key_PageUp, 0}}) {
            press(w, s.key);
            EXPECT_EQ(preview.Page(), s.page) << QKeySequence(s.key).toString().toStdString();
        }

        auto* zoom = w.findChild<QComboBox*>(QStringLiteral("cmbZoom"));
        auto* view = w.findChild<QWidget*>(QStringLiteral("pageView"));
        zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
        const int width100 = view->width();
        press(w, Qt::CTRL | Qt::Key_Plus);
        EXPECT_EQ(zoom->currentText(), QStringLiteral("125%"));
        // Plus shares its key with '=' on many keyboards, so Ctrl+= has to enlarge too. The steps
        // run 100, 125, 150, and two presses of minus lead back to 100.
        press(w, Qt::CTRL | Qt::Key_Equal);
        EXPECT_EQ(zoom->currentText(), QStringLiteral("150%"));
        press(w, Qt::CTRL | Qt::Key_Minus);
        press(w, Qt::CTRL | Qt::Key_Minus);
        EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
        // Going up and down again must give exactly the first width, with no drift.
        EXPECT_EQ(view->width(), width100);
        // From a fitting zoom, the next one of the list beyond it.
        zoom->setCurrentIndex(0);
        const int fitted = view->width();
        press(w, Qt::CTRL | Qt::Key_Plus);
        EXPECT_GT(view->width(), fitted);
        // Stepping by list position from entry 0 would stop at entry 1. The key has to go past
        // that, to a zoom that really makes the page wider.
        EXPECT_GT(zoom->currentIndex(), 1);

        press(w, Qt::CTRL | Qt::Key_P);
        press(w, Qt::CTRL | Qt::Key_S);
        // The order matters, and "setup" must not appear: Ctrl+P in the preview prints and does
        // not open the printer setup.
        EXPECT_EQ(asked, (std::vector<std::string>{"print", "save pdf"}));

        // The arrows are named for what they do; the page by its number, with its text.
        const std::map<std::string, std::string> names = {{"btnFirst", "Primeira página"},
                                                          {"btnPrior", "Página anterior"},
                                                          {"btnNext", "Próxima página"},
                                                          {"btnLast", "Última página"}};
        for (const auto& [object, name] : names)
            EXPECT_EQ(nameOf(w.findChild<QAbstractButton*>(QString::fromStdString(object))), name) << object;
        // The step loop ended on the first page and zooming does not change it, so this leads to
        // page 2, the number expected in the name below.
        press(w, Qt::Key_PageDown);
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(view);
        EXPECT_EQ(page->text(QAccessible::Name).toStdString(), "Página 2 de " + std::to_string(pages));
        QAccessibleTextInterface* text = page->textInterface();
        EXPECT_NE(text, nullptr);
        // The expectation above does not stop the handler, so a missing text interface has to be
        // kept from being dereferenced.
        if (text) {
            const QString all = text->text(0, text->characterCount());
            EXPECT_TRUE(all.contains(pf::toQString(preview.Document().Header().title))) << all.toStdString();
            EXPECT_TRUE(all.contains(QString::fromUtf8("Página 2 de %1").arg(pages))) << "as painted on the page";
            EXPECT_GT(all.count(QLatin1Char('\n')), 10) << "a line of text for each row";
        }

        press(w, Qt::Key_Escape);
        // Read before returning, and checked after the click together with the number of windows
        // opened.
        closed = !w.isVisible();
        return w.result();
    };
    f.sbtPreview->click();
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_TRUE(closed) << "Esc closes the preview";
    EXPECT_TRUE(errors().empty());
}

}  // namespace

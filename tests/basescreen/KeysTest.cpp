// The report screen from the keyboard, and what a screen reader is told of its buttons.
#include "BaseScreenFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <map>

namespace {

using basescreen_test::BaseScreenTest;
using basescreen_test::TfrmTeste;

void activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A key as the user presses it, on the widget that has the focus (the window when none has).
void press(QWidget& window, QKeyCombination key)
{
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(to, key.key(), key.keyboardModifiers());
}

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
    for (pf::TButtonFlat* b : buttons()) b->OnClick = [&ran](pf::TComponent* s) { ran.push_back(s->Name()); };
    activate(f);
    struct Case {
        QKeyCombination key;
        const char* button;
    };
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
        EXPECT_EQ(ran, std::vector<std::string>{c.button}) << QKeySequence(c.key).toString().toStdString();
    }
    // A disabled button's key does nothing, as a click on it does.
    for (pf::TButtonFlat* b : buttons()) b->SetEnabled(false);
    ran.clear();
    for (const Case& c : cases) press(f, c.key);
    EXPECT_TRUE(ran.empty());

    const std::map<std::string, std::string> tips = {
        {"sbtPreview", "Visualizar (F5, Ctrl+Enter)"},       {"sbtPrint", "Imprimir (Ctrl+P)"},
        {"sbtReportEdit", "Editar relatório (Ctrl+E)"},     {"sbtConfigImpr", "Configurar impressora (Ctrl+Shift+P)"},
        {"sbtSalvarComo", "Salvar como (Ctrl+Shift+S)"},
    };
    for (pf::TButtonFlat* b : buttons()) {
        SCOPED_TRACE(b->Name());
        EXPECT_EQ(b->toolTip().toStdString(), tips.at(b->Name()));
        // Named by its hint; the component name stays where tests and scripts look for it.
        EXPECT_EQ(nameOf(b), pf::toQString(b->Hint()).toStdString());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Description).toStdString(), b->Name());
    }
}

}  // namespace

// Exit events, focus moves by user and program, message boxes and the tab order.
#include "FormsTestSupport.h"
#include "StandardLayout.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"
#include "forms/Edit.h"
#include "forms/MaskEdit.h"
#include "forms/RadioButton.h"
#include "forms/SpeedButton.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace forms_test;

namespace {

// Moves the focus by keys, clicks and program calls and checks three things against each other:
// the form's ActiveControl, Qt's focus widget and the exit events in the log. SetUp shows the form
// as the active window, which puts the focus on medA, and then empties the log, so the tests start
// from there. Handlers stored in the form's actions run inside an exit event, which lets a test
// move the focus back, open a message box or throw in the middle of a move. The last test works on
// a real input box instead.
class FocusTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        form = Create({WriteLayout("focus.json", StandardLayout())});
        ASSERT_NE(form, nullptr);
        medA = form->Find<pf::TMaskEdit>("medA");
        edtG1 = form->Find<pf::TEdit>("edtG1");
        edtG2 = form->Find<pf::TEdit>("edtG2");
        edtB = form->Find<pf::TEdit>("edtB");
        ShowActive(form);
        form->log.clear();
    }

    std::vector<std::string> Exits() const
    {
        std::vector<std::string> out;
        // rfind with position 0 matches at the start of the entry only, so this is a prefix test;
        // the order of the log is kept.
        for (const std::string& e : form->log)
            if (e.rfind("exit:", 0) == 0) out.push_back(e);
        return out;
    }

    static QWidget* FocusWidget() { return QApplication::focusWidget(); }

    LoggingForm* form = nullptr;
    pf::TMaskEdit* medA = nullptr;
    pf::TEdit* edtG1 = nullptr;
    pf::TEdit* edtG2 = nullptr;
    pf::TEdit* edtB = nullptr;
};

TEST_F(FocusTest, ShowingTheFormFocusesTheFirstTabStop)
{
    EXPECT_EQ(form->ActiveControl(), medA);
    EXPECT_EQ(FocusWidget(), medA->Widget());
    EXPECT_TRUE(medA->Focused());
}

TEST_F(FocusTest, TabFollowsTabOrderDepthFirstSkippingWhatCannotStop)
{
    std::vector<std::string> names;
    for (pf::TControl* c : form->TabSequence()) names.push_back(c->Name());
    // The flat button sbt and edtDisabled are on the form too but are no tab stops, so they must
    // not turn up here.
    EXPECT_EQ(names, (std::vector<std::string>{"medA", "edtG1", "edtG2", "edtB", "rdbT"}));

    std::vector<std::string> visited;
    // Five presses for five stops: the last one wraps from rdbT to medA, where the walk began.
    // Shift+Tab from there then wraps the other way.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(FocusWidget(), Qt::Key_Tab);
        visited.push_back(form->ActiveControl()->Name());
        EXPECT_EQ(FocusWidget(), form->ActiveControl()->Widget());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"edtG1", "edtG2", "edtB", "rdbT", "medA"}));
    QTest::keyClick(FocusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl()->Name(), "rdbT");
}

TEST_F(FocusTest, LeavingByTabClickOrProgramRunsTheExitOfTheControlLeft)
{
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);  // medA -> edtG1
    QTest::mouseClick(edtB->Widget(), Qt::LeftButton);  // edtG1 -> edtB
    edtG2->SetFocus();  // edtB -> edtG2
    QTest::keyClick(FocusWidget(), Qt::Key_Tab, Qt::ShiftModifier);  // edtG2 -> edtG1
    EXPECT_EQ(Exits(), (std::vector<std::string>{"exit:medA", "exit:edtG1", "exit:edtB", "exit:edtG2"}));
}

TEST_F(FocusTest, SetFocusRunsTheExitHandlerBeforeItReturns)
{
    bool ranBeforeReturn = false;
    // The flag is set inside the handler; were the exit event queued for later, it would still be
    // false when SetFocus returns.
    form->actions["exit:medA"] = [&] { ranBeforeReturn = form->ActiveControl() != nullptr; };
    edtB->SetFocus();
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(Exits(), std::vector<std::string>{"exit:medA"});
    EXPECT_EQ(FocusWidget(), edtB->Widget());
}

TEST_F(FocusTest, ExitHandlerThatMovesTheFocusBackKeepsItWithoutExitOfTheNextControl)
{
    form->actions["exit:medA"] = [&] { medA->SetFocus(); };
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    // Tab was on its way to edtG1. An "exit:edtG1" here would mean that sending the focus back
    // counted as leaving that control.
    EXPECT_EQ(Exits(), std::vector<std::string>{"exit:medA"});
    EXPECT_EQ(form->ActiveControl(), medA);
    EXPECT_EQ(FocusWidget(), medA->Widget());
    // The next real move leaves medA again, once.
    form->actions.clear();
    edtB->SetFocus();
    // The log was not emptied in between: the first entry is from the Tab that was sent back, the
    // second from this move.
    EXPECT_EQ(Exits(), (std::vector<std::string>{"exit:medA", "exit:medA"}));
    EXPECT_EQ(form->ActiveControl(), edtB);
}

TEST_F(FocusTest, MessageBoxAfterAFailedCheckLeavesTheFocusOnTheControlNamed)
{
    // With true as its last value the box is really shown, and so takes the focus, while still
    // being answered with mrOk.
    pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrOk, {}, true});
    bool boxTookFocus = false;
    QObject probe;
    // probe is the context of the connection, so its destruction ends it. It is declared after the
    // flag and is destroyed before it, so the lambda cannot write to a flag that is gone.
    QObject::connect(qApp, &QApplication::focusChanged, &probe, [&](QWidget*, QWidget* now) {
        if (now && now->window() != form) boxTookFocus = true;
    });
    form->actions["exit:medA"] = [&] {
        medA->SetFocus();
        pf::ShowError(pf::cp("Filial deve ser informada."));
        // Abort leaves the handler by an exception that is not reported: the test expects one
        // dialog, the one from ShowError.
        pf::Abort();
    };
    QTest::mouseClick(edtB->Widget(), Qt::LeftButton);
    ASSERT_EQ(pf::DialogTestHooks::Shown().size(), 1u);
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].type, pf::TMsgDlgType::mtError);
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].text, pf::cp("Filial deve ser informada."));
    // Makes sure the case was really met: without a box that took the focus, the checks below
    // would prove nothing about getting it back.
    EXPECT_TRUE(boxTookFocus);
    EXPECT_EQ(QApplication::activeWindow(), form);
    EXPECT_EQ(FocusWidget(), medA->Widget());
    EXPECT_EQ(form->ActiveControl(), medA);
    EXPECT_EQ(Exits(), std::vector<std::string>{"exit:medA"});
}

TEST_F(FocusTest, NoExitWhenTheWindowLosesActivation)
{
    QWidget other;
    other.resize(50, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    // Activation arrives through the event loop, so the test has to wait for it before going on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_TRUE(Exits().empty());
    EXPECT_EQ(form->ActiveControl(), medA);
}

TEST_F(FocusTest, SetFocusWhileTheWindowIsInactiveTakesEffectOnActivation)
{
    QWidget other;
    other.resize(50, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    edtB->SetFocus();
    // The exit event and ActiveControl do not wait for the window; Qt's focus widget is checked
    // only after activation.
    EXPECT_EQ(Exits(), std::vector<std::string>{"exit:medA"});
    EXPECT_EQ(form->ActiveControl(), edtB);
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(FocusWidget(), edtB->Widget());
    // Still a single entry: the activation that brings the focus to edtB must not run medA's exit
    // a second time.
    EXPECT_EQ(Exits(), std::vector<std::string>{"exit:medA"});
}

TEST_F(FocusTest, FlatButtonNeverTakesTheFocus)
{
    auto* sbt = form->Find<pf::TSpeedButton>("sbt");
    QTest::mouseClick(sbt->Widget(), Qt::LeftButton);
    // The whole log is compared, so this also shows that the click ran no exit event.
    EXPECT_EQ(form->log, std::vector<std::string>{"click:sbt"});
    EXPECT_EQ(FocusWidget(), medA->Widget());
    EXPECT_FALSE(sbt->CanFocus());
    EXPECT_THROW(sbt->SetFocus(), pf::Exception);
}

TEST_F(FocusTest, DisabledEditCannotTakeTheFocus)
{
    auto* disabled = form->Find<pf::TEdit>("edtDisabled");
    EXPECT_FALSE(disabled->CanFocus());
    EXPECT_THROW(disabled->SetFocus(), pf::Exception);
    QTest::mouseClick(disabled->Widget(), Qt::LeftButton);
    EXPECT_EQ(FocusWidget(), medA->Widget());
    EXPECT_TRUE(Exits().empty());
}

TEST_F(FocusTest, ExceptionInAnExitHandlerIsReportedAndTheMoveCompletes)
{
    form->actions["exit:medA"] = [] { throw pf::Exception("falhou"); };
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    // Unlike Abort in the message box test, an ordinary exception is shown to the user, and the
    // focus still goes on to edtG1.
    ASSERT_EQ(pf::DialogTestHooks::Shown().size(), 1u);
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].text, "falhou");
    EXPECT_EQ(form->ActiveControl(), edtG1);
}

}  // namespace

// The value InputQuery comes with is a suggestion: typing replaces it, and the box is wide
// enough for a title of 60 characters.
TEST_F(FocusTest, InputQuerySuggestsItsValueSoThatTypingReplacesIt)
{
    pf::DialogTestHooks::AnswerAll(std::nullopt);  // the real box, waiting for keys
    int width = 0, wanted = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The box is the modal window; the form, a window with edits of its own, stays open
        // behind it. Typed once the box is the active window, inside its own event loop, as a
        // user would.
        QWidget* box = QApplication::activeModalWidget();
        // The null check comes first because there is no modal widget until the box opens; with
        // edit left null, the next timeout tries again.
        auto* edit = box && box->isActiveWindow() ? box->findChild<QLineEdit*>() : nullptr;
        if (!edit) return;
        // Stopped before the keys are sent, so that a further timeout cannot type the text twice.
        poll.stop();
        // Measured now because Return closes the box, and its edit must not be used after that.
        width = edit->width();
        wanted = QFontMetrics(edit->font()).horizontalAdvance(QString(60, QLatin1Char('a')));
        QTest::keyClicks(edit, QStringLiteral("So vendas 2024"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Started before the call below, which does not return until the box is closed; the timeouts
    // are then delivered by the box's own event loop.
    poll.start(5);
    std::string title = pf::cp("Devoluções por departamento");
    ASSERT_TRUE(pf::InputQuery(pf::cp("Título do relatório"), pf::cp("Novo título:"), title));
    // title goes in as the suggestion and comes back as the answer. An exact match shows that
    // nothing of the old value was left beside the typed text.
    EXPECT_EQ(title, "So vendas 2024");
    EXPECT_GE(width, wanted);
}

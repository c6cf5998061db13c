// Creation from layouts, modal show with the cursor, closing with its actions, error reports.
#include "FormsTestSupport.h"
#include "StandardLayout.h"

#include "core/Exceptions.h"
#include "forms/Contrast.h"
#include "forms/Dialogs.h"
#include "forms/Edit.h"
#include "forms/GroupBox.h"
#include "forms/Label.h"
#include "forms/MaskEdit.h"
#include "forms/Panel.h"
#include "forms/Screen.h"
#include "forms/SpeedButton.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QTimer>

using namespace forms_test;

namespace {

// A derived screen: its inherited layout changes the base's components, and its handler of the
// same name takes the create event.
class DerivedForm : public LoggingForm {
public:
    // The base constructor runs first and registers its own Create handler; the one added here
    // under the same name replaces it.
    explicit DerivedForm(pf::TComponent* owner) : LoggingForm(owner)
    {
        Handlers().Add<pf::TNotifyEvent>("Create", [this](pf::TComponent*) {
            log.push_back(std::string("derived-create:") + (medA ? "bound" : "unbound"));
            // Thrown after logging, from inside the create event, to see how CreateForm deals with
            // a failing handler.
            if (failCreate) throw pf::Exception(pf::cp("Servidor indisponível."));
        });
        // Ties the field to the layout's component of that name. The handler above logs "bound" or
        // "unbound" to show whether this has happened by the time the create event runs.
        Publish("medA", medA);
    }
    pf::TMaskEdit* medA = nullptr;
    // Static because CreateForm constructs the form and runs its create event in one call, which
    // leaves no moment to set a member. The value outlasts a test, so tests set it themselves and
    // put it back to false.
    static inline bool failCreate = false;
};

class LifecycleTest : public GuiTest {
protected:
    std::string Base() { return WriteLayout("base.json", StandardLayout()); }
};

TEST_F(LifecycleTest, LayoutPropertiesReachTheWidgets)
{
    LoggingForm* form = Create({Base()});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Devolução"));
    EXPECT_EQ(form->size(), QSize(399, 260));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "bsSingle is not resizable";
    auto* medA = form->Find<pf::TMaskEdit>("medA");
    EXPECT_EQ(medA->Widget()->geometry(), QRect(57, 48, 42, 21));
    EXPECT_EQ(medA->Widget()->objectName(), "medA");
    // The hint yellow that clInfoBk stands for under a light palette.
    EXPECT_EQ(medA->Widget()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));
    auto* grb = form->Find<pf::TGroupBox>("grb");
    auto* lbl = form->Find<pf::TLabel>("lblDe");
    auto* edtG2 = form->Find<pf::TEdit>("edtG2");
    EXPECT_EQ(lbl->Parent(), grb);
    // QWidget geometry is relative to the parent widget, so these are positions inside the group
    // box, not on the form.
    EXPECT_EQ(lbl->Widget()->geometry(), QRect(6, 24, 15, 13));
    // The group font is bold; the label takes it from its parent, the edit has its own plain one.
    EXPECT_TRUE(lbl->Widget()->font().bold());
    EXPECT_TRUE(lbl->Font().Style.Contains(pf::fsBold));
    EXPECT_FALSE(edtG2->Widget()->font().bold());
    EXPECT_EQ(lbl->Widget()->font().pixelSize(), 11);
    EXPECT_EQ(lbl->Widget()->accessibleName(), "de");
    EXPECT_EQ(lbl->Widget()->accessibleDescription(), "lblDe");
    auto* sbt = form->Find<pf::TSpeedButton>("sbt");
    EXPECT_EQ(sbt->Widget()->toolTip(), "Pesquisar");
    EXPECT_TRUE(edtG2->Widget()->toolTip().isEmpty());
    EXPECT_FALSE(form->Find<pf::TEdit>("edtDisabled")->Widget()->isEnabled());
}

// A font's colour is the text colour of an enabled control; disabled text stays the style's
// grey, so that a disabled edit does not look like one the user could type into.
TEST_F(LifecycleTest, FontColourLeavesDisabledTextGrey)
{
    LoggingForm* form = Create({WriteLayout("disabled.json", R"({"object": "frm",
      "Font": {"Name": "MS Sans Serif", "Height": -11, "Color": "clWindowText"},
      "children": [
        {"object": "grb", "class": "TGroupBox", "Left": 0, "Top": 0, "Width": 200, "Height": 100,
         "Font": {"Name": "MS Sans Serif", "Height": -11, "Color": "clWindowText", "Style": ["fsBold"]},
         "children": [
           {"object": "inherits", "class": "TEdit", "Enabled": false},
           {"object": "own", "class": "TEdit", "Enabled": false, "ParentFont": false,
            "Font": {"Name": "MS Sans Serif", "Height": -11, "Color": "clRed"}}]}]})")});
    ASSERT_NE(form, nullptr);
    const QColor grey = QApplication::style()->standardPalette().color(QPalette::Disabled, QPalette::Text);
    // If the style's grey were black, it could not be told from the black font colour, and the
    // checks on "inherits" would prove nothing.
    ASSERT_NE(grey, QColor(Qt::black));
    const struct {
        const char* name;
        // "inherits" takes the black of its group's font; "own" has a red font of its own.
        QColor enabledText;
    } cases[] = {{"inherits", QColor(Qt::black)}, {"own", QColor(Qt::red)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPalette p = form->Find<pf::TEdit>(c.name)->Widget()->palette();
        // Both edits are disabled and draw with the Disabled group, but the palette still holds
        // the other two, which have to carry the font's colour for when the control is enabled.
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), c.enabledText);
        EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Text), c.enabledText);
        // The grey, darkened as far as reading it on the field needs.
        EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text),
                  pf::ReadableOn(grey, p.color(QPalette::Disabled, QPalette::Base), pf::kDisabledTextContrast));
        // As its group draws it: the grey, readable on the group's face.
        EXPECT_EQ(p.color(QPalette::Disabled, QPalette::WindowText),
                  pf::ReadableOn(QApplication::style()->standardPalette().color(QPalette::Disabled, QPalette::WindowText),
                                 form->Find<pf::TGroupBox>("grb")->Widget()->palette().color(QPalette::Window),
                                 pf::kDisabledTextContrast));
    }
}

TEST_F(LifecycleTest, LayoutErrorsNameFileComponentAndPropertyAndReachTheCaller)
{
    // One mistake for each kind of name a layout can get wrong here: a property, a handler, an
    // enum value, a colour and a font property.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"object": "f", "children": [{"object": "e", "class": "TEdit", "Colour": "clRed"}]})", "Colour"},
        {R"({"object": "f", "children": [{"object": "e", "class": "TEdit", "OnExit": "NoSuch"}]})", "NoSuch"},
        {R"({"object": "f", "children": [{"object": "e", "class": "TEdit", "CharCase": "ecTitle"}]})", "ecTitle"},
        {R"({"object": "f", "children": [{"object": "e", "class": "TEdit", "Color": "clPink"}]})", "clPink"},
        {R"({"object": "f", "children": [{"object": "e", "class": "TEdit",
              "Font": {"Name": "Arial", "Weight": 7}}]})", "Weight"},
    };
    for (const auto& c : cases) {
        LoggingForm::NextLayouts() = {WriteLayout("bad.json", c.json)};
        // Any value but null will do, and the test only compares it. Starting from null, the check
        // after the call could not show that CreateForm resets the pointer when it fails.
        LoggingForm* form = reinterpret_cast<LoggingForm*>(1);
        try {
            pf::Application().CreateForm(form);
            // Reached only if the bad layout was accepted; the failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << c.json;
        } catch (const pf::Exception& e) {
            EXPECT_NE(e.message().find("bad.json"), std::string::npos) << e.message();
            EXPECT_NE(e.message().find(c.expected), std::string::npos) << e.message();
        }
        EXPECT_EQ(form, nullptr);
    }
    // After five failed creations the application must own no half-built form.
    EXPECT_TRUE(pf::Application().Components().empty());
}

TEST_F(LifecycleTest, DerivedLayoutAndHandlersTakeOverAndReferencesAreBoundBeforeCreate)
{
    // "inherited" in place of "object" changes a component that an earlier layout made: medA is 42
    // wide in the base layout and becomes 80.
    const std::string derived = WriteLayout("derived.json", R"({"inherited": "frmTeste", "OnCreate": "Create",
        "children": [{"inherited": "medA", "Width": 80}]})");
    // The base layout has to come first, since the derived one refers to frmTeste and medA by
    // name.
    LoggingForm::NextLayouts() = {Base(), derived};
    pf::Guarded<DerivedForm> form;
    DerivedForm::failCreate = false;
    pf::Application().CreateForm(form);
    ASSERT_TRUE(form);
    // The single entry also shows that the base's handler did not run as well; it would have
    // logged "create:frmTeste".
    EXPECT_EQ(form->log, std::vector<std::string>{"derived-create:bound"});
    EXPECT_EQ(form->medA->Width(), 80);
    EXPECT_TRUE(form->log.size() == 1) << "no change or exit event fired while loading";
}

TEST_F(LifecycleTest, ExceptionInCreateIsReportedAndTheFormStillComes)
{
    const std::string derived = WriteLayout("derived.json", R"({"inherited": "frmTeste", "OnCreate": "Create"})");
    LoggingForm::NextLayouts() = {Base(), derived};
    // The application name is shared by the whole process, so it is saved here and put back after
    // the call.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Teste");
    DerivedForm* form = nullptr;
    DerivedForm::failCreate = true;
    pf::Application().CreateForm(form);
    // CreateForm reports the exception and returns normally, so this line is reached and later
    // forms are created without failing.
    DerivedForm::failCreate = false;
    QCoreApplication::setApplicationName(name);
    // Unlike an error in the layout, which leaves the caller with null, an error in the create
    // event still gives a usable pointer.
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(pf::DialogTestHooks::Shown().size(), 1u);
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].type, pf::TMsgDlgType::mtError);
    // No form has been shown yet, so the box is titled with the application name; with an active
    // form it is that form's caption.
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].caption, "Teste");
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].text, pf::cp("Servidor indisponível."));
}

TEST_F(LifecycleTest, ShowModalRunsOnShowUsesTheNormalCursorAndPutsTheOldOneBack)
{
    LoggingForm* form = Create({Base()});
    pf::Screen().SetCursor(pf::TCursor::crHourGlass);
    bool normalCursorInside = false;
    form->actions["show:frmTeste"] = [&] {
        // Qt returns null when no override cursor is set, which means that each widget shows its
        // normal one.
        normalCursorInside = QGuiApplication::overrideCursor() == nullptr;
        // Runs once the event loop of ShowModal turns, after the show handler has returned. With
        // the form as its context the timer does not fire if the form is gone.
        QTimer::singleShot(0, form, [form] { form->SetModalResult(pf::mrOk); });
    };
    EXPECT_EQ(form->ShowModal(), pf::mrOk);
    EXPECT_TRUE(normalCursorInside);
    EXPECT_EQ(pf::Screen().Cursor(), pf::TCursor::crHourGlass);
    // The check above reads the toolkit's own record of the cursor; this one and the next read
    // what Qt really shows.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    pf::Screen().SetCursor(pf::TCursor::crDefault);
    // Qt keeps override cursors on a stack, so null after one reset shows that ShowModal left no
    // extra entry behind, which would also carry over into later tests.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->log.front(), "show:frmTeste");
}

TEST_F(LifecycleTest, CloseActionsDecideWhetherTheFormStaysHidesOrGoes)
{
    const std::string withClose =
        WriteLayout("close.json", R"({"inherited": "frmTeste", "OnClose": "Close"})");
    LoggingForm::NextLayouts() = {Base(), withClose};
    // Tests false once the form has been destroyed, which the last check relies on; a plain
    // pointer could not tell.
    pf::Guarded<LoggingForm> form;
    pf::Application().CreateForm(form);
    ASSERT_TRUE(form);
    LoggingForm* raw = form;

    // The first Close must be refused and the second one hide the form. Both run inside a single
    // ShowModal, so its event loop has to survive the refusal.
    raw->closeAction = pf::TCloseAction::caNone;
    int closes = 0;
    raw->actions["show:frmTeste"] = [&] {
        QTimer::singleShot(0, raw, [&] {
            raw->Close();  // refused: caNone
            ++closes;
            EXPECT_TRUE(raw->isVisible());
            raw->closeAction = pf::TCloseAction::caHide;
            raw->Close();
            ++closes;
        });
    };
    // No modal result was set, so ending by Close counts as cancel. A count of 2 then shows that
    // both calls were reached.
    EXPECT_EQ(raw->ShowModal(), pf::mrCancel);
    EXPECT_EQ(closes, 2);
    ASSERT_TRUE(form) << "caHide keeps the form";
    EXPECT_FALSE(raw->isVisible());

    raw->closeAction = pf::TCloseAction::caFree;
    // Replaces the earlier show action, so this second modal run closes the same form just once.
    // After ShowModal raw points to a destroyed form and must not be used.
    raw->actions["show:frmTeste"] = [&] { QTimer::singleShot(0, raw, [&] { raw->Close(); }); };
    raw->ShowModal();
    EXPECT_FALSE(form) << "caFree destroys the form before ShowModal returns";
}

}  // namespace

TEST_F(LifecycleTest, AMessageIsTitledWithTheCaptionOfItsWindowNotTheProgramName)
{
    LoggingForm* form = Create({Base()});
    ShowActive(form);
    QString titleSeen;
    // ShowError blocks until the box is answered, so the title has to be read by a timer that
    // fires in the box's own event loop. If no box is up then, titleSeen stays empty and the
    // comparison below fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) titleSeen = box->windowTitle();
    });
    // The last value, true, has the box really shown, so there is a window whose title can be
    // read.
    pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrOk, {}, true});
    pf::ShowError(pf::cp("Data inválida."));
    ASSERT_EQ(pf::DialogTestHooks::Shown().size(), 1u);
    // The recorded caption and the real window title are checked separately, since the record
    // alone would not show what the user sees.
    EXPECT_EQ(pf::DialogTestHooks::Shown()[0].caption, pf::cp("Devolução"));
    EXPECT_EQ(titleSeen, QString::fromUtf8("Devolução"));
    EXPECT_NE(titleSeen, QCoreApplication::applicationName());
}

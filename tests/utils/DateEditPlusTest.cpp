/*
 * Exercises a masked date field as a user and as a form's code would: by typed keys, by assigned
 * text or day numbers, and through its drop-down calendar. Dates are day counts from 30/12/1899,
 * which is 0, the same value an empty field gives. An impossible date can stand in the field; it
 * is refused when the date is read or checked, the check also showing a message and taking the
 * focus back. Two-digit years are completed when the focus leaves, at the check or before a key
 * moves the date.
 */
#include "utils/DateEditPlus.h"

#include "GuiTest.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Colors.h"
#include "forms/Contrast.h"
#include "forms/Form.h"
#include "core/Text.h"

#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace {

using pf::cp;

// The second edit is there to take the focus away from the date field, which is what ends an
// entry. Both are created with form_ as owner, and TearDown deletes the form alone.
class DateEditPlusTest : public dgx::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        form_ = new pf::TForm;
        other_ = new pf::TEdit(form_);
        other_->SetParent(form_);
        other_->SetBounds(0, 0, 80, 21);
        edit_ = new pf::TDateEditPlus(form_);
        edit_->SetParent(form_);
        edit_->SetBounds(0, 30, 116, 21);
        form_->Show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete form_;
        GuiTest::TearDown();
    }

    pf::TForm* form_ = nullptr;
    pf::TEdit* other_ = nullptr;
    pf::TDateEditPlus* edit_ = nullptr;
};

TEST_F(DateEditPlusTest, DateOfEachText)
{
    struct Case {
        const char* text;
        double days;
    };
    // 30/12/1899 and the empty text both give 0, so a caller has to look at the text to tell them
    // apart. Earlier days are negative. 29/02/2024 is 45351: 01/01/2024 is 45292, and 59 days
    // follow it.
    const Case cases[] = {{"", 0},
                          {"30/12/1899", 0},
                          {"29/12/1899", -1},
                          {"31/12/1899", 1},
                          {"01/01/1900", 2},
                          {"01/01/2000", 36526},
                          {"29/02/2024", 45351}};
    for (const Case& c : cases) {
        edit_->SetText(c.text);
        // An empty field passes the check; it is no error to leave the date out.
        EXPECT_NO_THROW(edit_->CheckValidDate()) << c.text;
        EXPECT_EQ(edit_->GetDate(), c.days) << c.text;
    }
    EXPECT_TRUE(ErrorsShown().empty());
}

TEST_F(DateEditPlusTest, ImpossibleDatesAreRefusedWithFocusOnTheField)
{
    struct Case {
        const char* typed;  // keys typed into the empty field
        const char* shown;  // the date in the message
    };
    // The mask sets the slashes and shows unfilled places as "_" in the message: "120" becomes
    // "12/0_/____". Of "290220230" the ninth digit finds no place, which leaves 29/02/2023, a day
    // that year lacks. "0101" fails because a missing year is not filled in.
    const Case cases[] = {{"31022024", "31/02/2024"}, {"120", "12/0_/____"},   {"00000000", "00/00/0000"},
                          {"32012024", "32/01/2024"}, {"01132024", "01/13/2024"}, {"290220230", "29/02/2023"},
                          {"0101", "01/01/____"}};
    for (const Case& c : cases) {
        edit_->Clear();
        edit_->SetFocus();
        QTest::keyClicks(edit_, c.typed);
        // Leaves the field first, so that finding it focused at the end proves the check brought
        // the focus back.
        other_->SetFocus();
        // Starts a new record, so the list below holds the message of this check alone.
        pf::DialogTestHooks::Record();
        EXPECT_THROW(edit_->CheckValidDate(), pf::EAbort) << c.typed;
        EXPECT_EQ(ErrorsShown(), std::vector<std::string>{cp("Data inválida: ") + c.shown + "."}) << c.typed;
        EXPECT_TRUE(edit_->Focused()) << c.typed;
    }
}

TEST_F(DateEditPlusTest, EmptyFieldReadsAsEmptyText)
{
    EXPECT_EQ(edit_->Text(), "");
    EXPECT_TRUE(pf::EmptyString(edit_->Text()));
    // Text() and EditText() differ here: the first is empty when nothing was entered, the second
    // is what the field displays, mask included.
    EXPECT_NE(edit_->EditText(), "") << "the field shows the mask's places";
    edit_->SetDate(45000);
    EXPECT_FALSE(pf::EmptyString(edit_->Text()));
    edit_->Clear();
    // Clearing has to bring back the empty text, not a mask with blanks that would count as an
    // entry.
    EXPECT_TRUE(pf::EmptyString(edit_->Text()));
    EXPECT_EQ(edit_->GetDate(), 0);
}

TEST_F(DateEditPlusTest, TypedDigitsMakeTheDate)
{
    edit_->SetFocus();
    QTest::keyClicks(edit_, "25122023");
    EXPECT_EQ(edit_->EditText(), "25/12/2023");
    // 25/12/2023 lies seven days before 01/01/2024, so 45292 - 7 = 45285.
    EXPECT_EQ(edit_->GetDate(), 45285);
    QTest::keyClicks(edit_, "x");
    EXPECT_EQ(edit_->EditText(), "25/12/2023") << "letters are refused";
}

TEST_F(DateEditPlusTest, SetDateWritesTheDayWithoutTime)
{
    // The fraction is a time of day, .75 being 18:00. It is dropped and not rounded up to the next
    // day.
    edit_->SetDate(45285.75);
    EXPECT_EQ(edit_->EditText(), "25/12/2023");
    EXPECT_EQ(edit_->GetDate(), 45285) << "SaveTime false keeps no time of day";
    edit_->SetDate(-1);
    EXPECT_EQ(edit_->EditText(), "29/12/1899");
    EXPECT_EQ(edit_->GetDate(), -1);
}

TEST_F(DateEditPlusTest, GetDateOfAnImpossibleDateFailsInsteadOfGivingZero)
{
    // Assigned text is not checked as it is set, so the impossible date gets in and the failure
    // comes at the read. Returning 0 would make it look like an empty field.
    edit_->SetText("31/02/2024");
    EXPECT_THROW(edit_->GetDate(), pf::Exception);
}

TEST_F(DateEditPlusTest, ValidDateColorWhileTheDateIsReal)
{
    // The colour follows the content at each change: on for a real date, off for an impossible one
    // and for an empty field.
    edit_->SetValidDateColor(pf::clBlue);
    edit_->SetText("31/02/2024");
    EXPECT_NE(edit_->palette().color(QPalette::Text), pf::ToQColor(pf::clBlue));
    edit_->SetText("28/02/2024");
    EXPECT_EQ(edit_->palette().color(QPalette::Text), pf::ToQColor(pf::clBlue));
    edit_->Clear();
    EXPECT_NE(edit_->palette().color(QPalette::Text), pf::ToQColor(pf::clBlue));
    // Disabled, the date shows in the style's grey like any disabled text, real or not: the grey
    // darkened as far as reading it on the field's colour needs.
    const QColor grey = pf::ReadableOn(edit_->style()->standardPalette().color(QPalette::Disabled, QPalette::Text),
                                       edit_->palette().color(QPalette::Disabled, QPalette::Base),
                                       pf::kDisabledTextContrast);
    // Starts from a real date, which would be blue while enabled, to show that the disabled grey
    // overrides that colour.
    edit_->SetText("28/02/2024");
    edit_->SetEnabled(false);
    EXPECT_EQ(edit_->palette().color(QPalette::Disabled, QPalette::Text), grey);
    edit_->SetText("31/02/2024");
    EXPECT_EQ(edit_->palette().color(QPalette::Disabled, QPalette::Text), grey);
}

TEST_F(DateEditPlusTest, CalendarPickWritesTheDate)
{
    int changes = 0;
    edit_->OnChange = [&](pf::TComponent*) { ++changes; };
    // Names run from Sunday, so the first belongs to the label weekday0 and the last to weekday6.
    edit_->SetNomeSemana({"Domingo", "Segunda", cp("Terça"), "Quarta", "Quinta", "Sexta", cp("Sábado")});
    edit_->SetText("10/03/2024");
    // Setting the text may itself raise OnChange; the count restarts so that it covers the pick
    // alone.
    changes = 0;
    edit_->DropDown();
    // Calendar() gives a pointer while the calendar is open and null once it has closed, so it
    // must be fetched again after each DropDown().
    QCalendarWidget* cal = edit_->Calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 10));
    EXPECT_EQ(cal->firstDayOfWeek(), Qt::Sunday);
    auto* first = cal->parentWidget()->findChild<QLabel*>("weekday0");
    auto* last = cal->parentWidget()->findChild<QLabel*>("weekday6");
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->toolTip(), "Domingo");
    EXPECT_EQ(last->toolTip(), QString::fromUtf8("Sábado"));
    // Emitting the signal stands for the user's pick. One pick must raise OnChange once, not once
    // for each part of the date.
    emit cal->activated(QDate(2024, 4, 2));
    EXPECT_EQ(edit_->EditText(), "02/04/2024");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit_->Calendar(), nullptr) << "the pick closes the calendar";
}

// Today's date as the field writes it; the tests below may run across midnight only by a day.
std::string todayText() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString(); }

TEST_F(DateEditPlusTest, AYearTypedWithTwoDigitsIsCompletedAsTheFocusLeavesOrAtTheCheck)
{
    edit_->SetFocus();
    QTest::keyClicks(edit_, "010124");
    // First way: leaving the field rewrites the year in the text itself, 24 becoming 2024.
    other_->SetFocus();
    EXPECT_EQ(edit_->EditText(), "01/01/2024");
    // A toolbar button never takes the focus: the check completes the year it reads.
    edit_->SetFocus();
    // Second way: the focus stays in the field, so the check alone can complete the year.
    // 15/03/2024 is 45292 + 31 + 29 + 14 = 45366.
    edit_->Clear();
    QTest::keyClicks(edit_, "150324");
    EXPECT_NO_THROW(edit_->CheckValidDate());
    EXPECT_EQ(edit_->GetDate(), 45366);
    // Still the same check for what is impossible.
    edit_->Clear();
    // The year is completed before the date is judged, so the message names 31/02/2024 and not the
    // short form typed.
    QTest::keyClicks(edit_, "310224");
    EXPECT_THROW(edit_->CheckValidDate(), pf::EAbort);
    ASSERT_EQ(ErrorsShown().size(), 1u);
    EXPECT_EQ(ErrorsShown()[0], cp("Data inválida: 31/02/2024."));
}

TEST_F(DateEditPlusTest, KeysMoveTheDateWriteTodayAndEscGivesBackTheLastValidDate)
{
    struct Case {
        const char* before;  // the field's text, set or typed
        bool typed;
        char key;
        std::string after;
    };
    // '+' and '-' step over month and year ends: 2024 is a leap year, so 28/02 goes to 29/02 and
    // 01/03 goes back to it. With no date they do nothing. 'h' and 'H' need no valid date to start
    // from, so they also replace an impossible one.
    const Case cases[] = {
        {"28/02/2024", false, '+', "29/02/2024"},
        {"01/03/2024", false, '-', "29/02/2024"},
        {"31/12/2024", false, '+', "01/01/2025"},
        {"010124", true, '+', "02/01/2024"},  // a short year is completed first
        {"", false, '+', "  /  /    "},       // no date to move, no '+' either
        {"31/02/2024", false, 'h', todayText()},
        {"", false, 'H', todayText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.key);
        edit_->SetFocus();
        edit_->Clear();
        // Keys leave the year short, with two digits, as a user would; the other cases put in the
        // whole text at once.
        if (c.typed) QTest::keyClicks(edit_, c.before);
        else edit_->SetText(c.before);
        QTest::keyClick(edit_, c.key);
        EXPECT_EQ(edit_->EditText(), c.after);
    }

    // Esc: the last valid date the field held, or the empty field, in place of what cannot be.
    edit_->SetFocus();
    edit_->Clear();
    QTest::keyClicks(edit_, "10032024");
    // The impossible text replaces a valid date that was held before, and it is that earlier date
    // Esc must restore.
    edit_->SetText("31/02/2024");
    QTest::keyClick(edit_, Qt::Key_Escape);
    EXPECT_EQ(edit_->EditText(), "10/03/2024");
    // Clearing makes the empty field the last valid state. Esc after the unfinished "120"
    // therefore gives an empty field and not 10/03/2024 again.
    edit_->Clear();
    QTest::keyClicks(edit_, "120");
    QTest::keyClick(edit_, Qt::Key_Escape);
    EXPECT_EQ(edit_->Text(), "");
    EXPECT_TRUE(ErrorsShown().empty());
}

TEST_F(DateEditPlusTest, TheTooltipTellsTheKeysAfterTheHint)
{
    edit_->SetHint(cp("Data inicial da expedição"));
    edit_->SetShowHint(true);
    // The keys are appended in brackets, so the form's own hint stays first and unchanged.
    EXPECT_EQ(edit_->toolTip(),
              QString::fromUtf8("Data inicial da expedição (+ e -: um dia a mais ou a menos; h: hoje; Esc: volta à última data válida)"));
}

TEST_F(DateEditPlusTest, TheCalendarsHojeWritesToday)
{
    edit_->SetText("10/03/2024");
    edit_->DropDown();
    ASSERT_NE(edit_->Calendar(), nullptr);
    // The button is a sibling of the calendar, found through their common parent by its object
    // name.
    auto* hoje = edit_->Calendar()->parentWidget()->findChild<QPushButton*>("hoje");
    ASSERT_NE(hoje, nullptr);
    EXPECT_EQ(hoje->text(), "Hoje");
    // The field held another date, so today's text can come just from this click, which closes the
    // calendar as a pick does.
    hoje->click();
    EXPECT_EQ(edit_->EditText(), todayText());
    EXPECT_EQ(edit_->Calendar(), nullptr);
}

TEST_F(DateEditPlusTest, TheCalendarButtonAndTheCalendarAreNamedForAScreenReader)
{
    QToolButton* button = nullptr;
    // Picks the tool button that shows in the field; isVisibleTo ignores whether the windows above
    // it are shown.
    for (QToolButton* b : edit_->findChildren<QToolButton*>())
        if (b->isVisibleTo(edit_)) button = b;
    ASSERT_NE(button, nullptr);
    // Reads the name through Qt's accessibility interface, the way a screen reader gets it, and
    // not from a property of the widget.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QString::fromUtf8("Abrir calendário"));
    edit_->DropDown();
    ASSERT_NE(edit_->Calendar(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(edit_->Calendar())->text(QAccessible::Name),
              QString::fromUtf8("Calendário"));
}

// The style's arrow is decoded only for a field shown without a bitmap of its layout.
TEST_F(DateEditPlusTest, ShowsTheStylesArrowWhenItsLayoutGivesNoBitmap)
{
    QAction* dropDown = nullptr;
    // Finds the button by its default action, which is where the icon is set.
    for (QToolButton* b : edit_->findChildren<QToolButton*>())
        if (b->defaultAction()) dropDown = b->defaultAction();
    ASSERT_NE(dropDown, nullptr);
    EXPECT_FALSE(dropDown->icon().isNull());
    // Two icon objects can differ though they look alike, so the rendered 16-pixel images are
    // compared.
    EXPECT_EQ(dropDown->icon().pixmap(16).toImage(),
              edit_->style()->standardIcon(QStyle::SP_ArrowDown).pixmap(16).toImage());
}

TEST_F(DateEditPlusTest, NomeSemanaNeedsSevenNames)
{
    // A list of the wrong length is refused whole, since each name belongs to a weekday by its
    // position. An image file that does not exist likewise throws and is not silently ignored.
    EXPECT_THROW(edit_->SetNomeSemana({"Domingo"}), pf::Exception);
    EXPECT_THROW(edit_->SetButtonBitmap("/no/such/image.png"), pf::Exception);
}

}  // namespace

// Change events, Windows-1252 input, case rules and edit masks as the user types them.
#include "FormsTestSupport.h"

#include "forms/Edit.h"
#include "forms/MaskEdit.h"

using namespace forms_test;

namespace {

// Types into a plain and a masked edit with simulated keys, and also sets them from the program,
// then compares the resulting text and the number of change events. SetUp loads both controls from
// one layout whose OnChange leads to the logging handler, shows the form and empties the log, so
// that counting starts at zero. Changes() counts the log entries of the control named in lastName,
// so a test of the masked edit's events has to set that name first.
class EditTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        form = Create({WriteLayout("edit.json", R"({
  "object": "frmEdit", "ClientWidth": 300, "ClientHeight": 200,
  "children": [
    {"object": "edt", "class": "TEdit", "Left": 8, "Top": 8, "Width": 120, "Height": 21, "OnChange": "Change"},
    {"object": "med", "class": "TMaskEdit", "Left": 8, "Top": 40, "Width": 120, "Height": 21, "OnChange": "Change"}
  ]})")});
        // A fatal failure in SetUp keeps the test body from running, so no test works on a form
        // that was not created.
        ASSERT_NE(form, nullptr);
        edt = form->Find<pf::TEdit>("edt");
        med = form->Find<pf::TMaskEdit>("med");
        ShowActive(form);
        form->log.clear();
    }

    int Changes() const { return static_cast<int>(std::count(form->log.begin(), form->log.end(), "change:" + lastName)); }

    LoggingForm* form = nullptr;
    pf::TEdit* edt = nullptr;
    pf::TMaskEdit* med = nullptr;
    std::string lastName = "edt";
};

TEST_F(EditTest, ChangeRunsOnEveryRealChangeTypedOrSet)
{
    edt->SetText("abc");
    EXPECT_EQ(Changes(), 1);
    edt->SetText("abc");
    EXPECT_EQ(Changes(), 1) << "the same text again is no change";
    edt->SetFocus();
    edt->Widget()->setFocus();
    // End drops a selection and puts the cursor behind "abc", so the two keys append and give one
    // change event each: 1 + 2 = 3.
    QTest::keyClick(edt->Widget(), Qt::Key_End);
    QTest::keyClicks(edt->Widget(), "de");
    EXPECT_EQ(edt->Text(), "abcde");
    EXPECT_EQ(Changes(), 3);
    edt->SetText("");
    EXPECT_EQ(Changes(), 4);
}

TEST_F(EditTest, CharactersOutsideWindows1252CannotBeEntered)
{
    edt->SetFocus();
    // The euro sign is in Windows-1252 but not in Latin-1, so a filter on Latin-1 would wrongly
    // refuse it.
    TypeText(edt->Widget(), QString::fromUtf8("ação€"));
    TypeText(edt->Widget(), QString::fromUtf8("\u0141\u4e2d"));  // Ł and a CJK sign
    EXPECT_EQ(edt->Text(), pf::cp("ação€"));
}

TEST_F(EditTest, CharCaseAndMaxLengthApplyToTypingAndToTheProgram)
{
    edt->SetCharCase(pf::TEditCharCase::ecUpperCase);
    edt->SetMaxLength(5);
    edt->SetFocus();
    TypeText(edt->Widget(), QString::fromUtf8("açãozinho"));
    // The limit counts characters, not UTF-8 bytes: these five take seven bytes in UTF-8.
    EXPECT_EQ(edt->Text(), pf::cp("AÇÃOZ"));
    edt->SetCharCase(pf::TEditCharCase::ecLowerCase);
    // Changing the case rule converts the text already in the field, with no key pressed.
    EXPECT_EQ(edt->Text(), pf::cp("açãoz"));
}

struct MaskCase {
    // Three parts split by semicolons: the places, a 0 or 1, and the character shown in an empty
    // place. The date masks have 1 and return their slashes in Text().
    const char* mask;
    // With 0 the mask alone sets the length: the date cases take all ten characters.
    int maxLength;
    bool upper;
    const char* typed;
    const char* text;     // Text() afterwards
    const char* display;  // what the field shows
};

class MaskTypingTest : public EditTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTypingTest, TypedCharactersFollowTheMask)
{
    const MaskCase& c = GetParam();
    lastName = "med";
    med->SetEditMask(c.mask);
    med->SetMaxLength(c.maxLength);
    if (c.upper) med->SetCharCase(pf::TEditCharCase::ecUpperCase);
    med->SetFocus();
    // With "3x1" on the date mask, 3 fills the first place, x is refused without using one up and
    // 1 fills the second. The field shows 31/__/____, while Text() ends at "31", without the
    // slashes that nothing typed follows.
    TypeText(med->Widget(), QString::fromUtf8(c.typed));
    EXPECT_EQ(med->Text(), pf::cp(c.text));
    EXPECT_EQ(med->EditText(), pf::cp(c.display));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskTypingTest,
    ::testing::Values(
        // Digits only, at most four; letters refused; Text without the blanks.
        MaskCase{"9999;0; ", 4, false, "1a2", "12", "12  "},
        MaskCase{"9999;0; ", 4, false, "123456", "1234", "1234"},
        // Any character, ten at most, upper case.
        MaskCase{"cccccccccc;0; ", 10, true, "abc-1", "ABC-1", "ABC-1     "},
        MaskCase{"cccccccccc;0; ", 10, true, "abcdefghijkl", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        // A date: the literals are kept in Text and stepped over when typed.
        MaskCase{"!99/99/9999;1;_", 0, false, "3112", "31/12", "31/12/____"},
        MaskCase{"!99/99/9999;1;_", 0, false, "31/12/1999", "31/12/1999", "31/12/1999"},
        MaskCase{"!99/99/9999;1;_", 0, false, "3x1", "31", "31/__/____"}));

TEST_F(EditTest, MaskedTextSetByTheProgramAndBackspace)
{
    lastName = "med";
    med->SetEditMask("9999;0; ");
    med->SetText("12");
    // The log has been empty since SetUp, so a count of 1 also shows that setting the mask raised
    // no change event.
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(med->Text(), "12");
    med->SetFocus();
    QTest::keyClick(med->Widget(), Qt::Key_End);
    // The field shows "12" and two blanks, so its end is not the end of the text. Position 2 is
    // just behind the 2, the digit Backspace has to remove.
    med->setCursorPosition(2);
    QTest::keyClick(med->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(med->Text(), "1");
    EXPECT_EQ(Changes(), 2);
    med->SetText("");
    EXPECT_EQ(med->Text(), "");
}

TEST_F(EditTest, ClickIntoTheBlanksOfAnEmptyMaskStillTypesAtTheStart)
{
    med->SetEditMask("9999;0; ");
    // Four pixels from the right edge of a field 120 wide, far behind the first place of the mask.
    QTest::mouseClick(med->Widget(), Qt::LeftButton, {}, QPoint(med->Width() - 4, med->Height() / 2));
    QTest::keyClicks(med->Widget(), "7");
    EXPECT_EQ(med->Text(), "7");
}

}  // namespace

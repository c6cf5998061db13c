// The budget-number range: the last number follows the first, each is fitted when left, and the
// check orders the texts byte by byte.
#include "CriteriaFixture.h"

#include <QTest>

namespace dgx::test {
namespace {

using BudgetRangeTest = CriteriaTest;

TEST_F(BudgetRangeTest, TypingAFirstNumberEmptiesTheLastAtOnce)
{
    Enter(pf::Variant("123"), [&](TfrmDevGerRel& f) {
        ASSERT_EQ(f.medFinNrOrca->Text(), "0000000123");
        TypeInto(f.medIniNrOrca, "");
        QTest::keyClick(f.medIniNrOrca->Widget(), Qt::Key_Backspace);
        EXPECT_EQ(f.medIniNrOrca->Text(), "000000012");
        EXPECT_EQ(f.medFinNrOrca->Text(), "");
        f.medFinNrOrca->SetText("0000000200");
        QTest::keyClicks(f.medIniNrOrca->Widget(), "4");
        EXPECT_EQ(f.medIniNrOrca->Text(), "0000000124");
        EXPECT_EQ(f.medFinNrOrca->Text(), "");
    });
}

TEST_F(BudgetRangeTest, LeavingAFieldFitsItAndTheFirstFillsAnEmptyLast)
{
    struct Case {
        const char* what;
        const char* ini;  // written by the program, first before last
        const char* fin;
        bool leaveFirst;  // else the last
        const char* iniAfter;
        const char* finAfter;
    };
    const Case cases[] = {
        {"first left, last empty", "7", "", true, "0000000007", "0000000007"},
        {"first already fitted, last given", "0000000005", "0000000009", true, "0000000005", "0000000009"},
        // Fitting changes the first number, and that change empties the last before the copy.
        {"first fitted anew, last given", "5", "9", true, "0000000005", "0000000005"},
        {"first empty left", "", "", true, "", ""},
        {"blank first left", "   ", "", true, "", ""},
        {"last left fits only the last", "5", "9", false, "5", "0000000009"},
        {"letters fitted too", "AB", "", true, "00000000AB", "00000000AB"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            f.medCdFilial->SetFocus();
            f.medIniNrOrca->SetText(c.ini);
            f.medFinNrOrca->SetText(c.fin);
            pf::TMaskEdit* left = c.leaveFirst ? f.medIniNrOrca : f.medFinNrOrca;
            left->SetFocus();
            Tab();
            EXPECT_EQ(f.medIniNrOrca->Text(), c.iniAfter);
            EXPECT_EQ(f.medFinNrOrca->Text(), c.finAfter);
        }
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BudgetRangeTest, TheCheckOrdersTheTextsByUnsignedBytesAndSaysTheFirstFault)
{
    struct Case {
        const char* ini;  // UTF-8, written as it stands: the check fits nothing
        const char* fin;
        const char* message;  // nullptr: the check passes
        const char* focus;
    };
    const char* kGreater = "Orçamento inicial da devolução deve ser menor ou igual ao Orçamento final.";
    const char* kNoLast = "Orçamento final da devolução deve ser informado.";
    const char* kNoFirst = "Orçamento inicial da devolução deve ser informado.";
    const Case cases[] = {
        {"", "", nullptr, nullptr},
        {"0000000005", "0000000005", nullptr, nullptr},
        {"0000000004", "0000000005", nullptr, nullptr},
        {"0000000006", "0000000005", kGreater, "medIniNrOrca"},
        {"0000000005", "", kNoLast, "medFinNrOrca"},
        {"", "0000000005", kNoFirst, "medIniNrOrca"},
        // Text order, not numbers: unfitted "5" comes after "10".
        {"5", "10", kGreater, "medIniNrOrca"},
        {"10", "5", nullptr, nullptr},
        // Digits before upper-case letters.
        {"9", "A", nullptr, nullptr},
        {"A", "9", kGreater, "medIniNrOrca"},
        // The text that begins with the whole of the other is the greater.
        {"A", "AB", nullptr, nullptr},
        {"AB", "A", kGreater, "medIniNrOrca"},
        // Bytes above 127 are greater than every ASCII letter: "Ç" is 0xC7 in Windows-1252.
        {"Z", "Ç", nullptr, nullptr},
        {"Ç", "Z", kGreater, "medIniNrOrca"},
        {"É", "Ç", kGreater, "medIniNrOrca"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("'") + c.ini + "' .. '" + c.fin + "'");
            f.depIniDtExp->SetFocus();
            f.medIniNrOrca->SetText(C(c.ini));
            f.medFinNrOrca->SetText(C(c.fin));
            ASSERT_EQ(U(f.medIniNrOrca->Text()), c.ini);
            ASSERT_EQ(U(f.medFinNrOrca->Text()), c.fin);
            ExpectCheck(f, [&] { f.Vd_NrOrca(); }, c.message, c.focus, "depIniDtExp");
            EXPECT_EQ(U(f.medIniNrOrca->Text()), c.ini);
            EXPECT_EQ(U(f.medFinNrOrca->Text()), c.fin);
        }
    });
}

}  // namespace
}  // namespace dgx::test

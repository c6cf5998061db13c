/*
 * Opens the pick list over five clients through pf::PesquisaLista and checks the code list that
 * comes back. Run installs a hook that acts on the dialog in the user's place, makes the call and
 * returns the resulting string. Codes travel quoted and separated by commas, as in '001','004'. OK
 * writes the marked codes in dataset order, whatever the view's sorting, while Cancel leaves the
 * string untouched. Rows given to the model count from 0 in dataset order, so row 3 is client 004.
 */
#include "utils/PesquisaLista.h"

#include "ListFixture.h"
#include "core/Exceptions.h"
#include "forms/EditMask.h"
#include "utils/ListPickDialog.h"
#include "core/Text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <QAccessible>

namespace {

using pf::ListPickDialog;

// The filter tests depend on these names: with accents and case folded, "ao" occurs in the first
// four and not in Pedro O'Neil. Changing a name or number shifts the expected results further
// down.
const std::vector<utils_test::Client> kClients = {
    {"001", "12345678901", "João da Silva", "F"},
    {"002", "12345678000199", "Açúcar União Ltda", "J"},
    {"003", "98765432100", "Maria Conceição", "F"},
    {"004", "11222333000144", "São Paulo Comércio", "J"},
    {"005", "55566677788", "Pedro O'Neil", "F"},
};

class PesquisaListaTest : public utils_test::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        Load(kClients);
    }
    void TearDown() override
    {
        // The hook left by Run refers to locals of a call that has ended, so it is dropped before
        // any other dialog could run it.
        ListPickDialog::SetShownHook(nullptr);
        ListTest::TearDown();
    }

    // Opens the list with codeList, lets drive act on it, and gives the code list back.
    std::string Run(std::string codeList, const std::function<void(ListPickDialog&)>& drive)
    {
        // Starts again at 0 in each Run, so shown_ counts the dialogs of the latest call.
        shown_ = 0;
        ListPickDialog::SetShownHook([&](ListPickDialog& d) {
            ++shown_;
            drive(d);
        });
        // The drive must finish with OK or reject, as nothing else here closes the dialog.
        // codeList is Run's own copy, which PesquisaLista changes in place.
        pf::PesquisaLista(source_, "CDCLIENTE", "Cliente", false, codeList);
        return codeList;
    }

    static void Ok(ListPickDialog& d) { d.OkButton()->click(); }

    int shown_ = 0;
};

TEST_F(PesquisaListaTest, CodesOfTheListComeInMarked)
{
    std::vector<int> marked;
    QString count;
    // '999' belongs to no client: it marks no row and is left out of the count, yet Cancel still
    // hands it back.
    const std::string out = Run("'002','004','999'", [&](ListPickDialog& d) {
        for (int r = 0; r < d.Model().rowCount(); ++r)
            if (d.Model().Marked(r)) marked.push_back(r);
        count = d.CountLabel()->text();
        d.reject();
    });
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(marked, (std::vector<int>{1, 3}));
    EXPECT_EQ(count, "2 de 5 marcados");
    EXPECT_EQ(out, "'002','004','999'") << "Cancel leaves the code list as it came";
}

TEST_F(PesquisaListaTest, OkGivesTheMarkedCodesInListOrder)
{
    const std::string out = Run("'004'", [&](ListPickDialog& d) {
        d.View()->sortByColumn(2, Qt::DescendingOrder);  // the view's order is not the list's
        // Row 4 is marked before row 0 while the view is sorted by name. The result is still
        // '001','004','005', so neither the order of marking nor the sorting leaks into it.
        d.Model().SetMarked(4, true);
        d.Model().SetMarked(0, true);
        Ok(d);
    });
    EXPECT_EQ(out, "'001','004','005'");
}

TEST_F(PesquisaListaTest, UnmarkingEverythingGivesAnEmptyList)
{
    EXPECT_EQ(Run("'001','002'", [](ListPickDialog& d) {
                  // With no filter set, the rows shown are all the rows.
                  d.UnmarkShown();
                  Ok(d);
              }),
              "");
}

TEST_F(PesquisaListaTest, CancelLeavesTheCodeListAfterMarking)
{
    EXPECT_EQ(Run("'001'", [](ListPickDialog& d) {
                  d.MarkShown();
                  d.reject();
              }),
              "'001'");
}

TEST_F(PesquisaListaTest, FilterIgnoresCaseAndAccentsAndMarksActOnTheRowsShown)
{
    struct Case {
        const char* filter;  // UTF-8
        std::function<void(ListPickDialog&)> act;
        std::string codes;
    };
    // Each case starts with only 001 marked. "sao" shows row 3 alone, so marking adds 004 and
    // keeps the hidden 001. "ção" shows only Maria Conceição, so inverting adds 003 and leaves 001
    // as it was. The empty filter shows all five, so inverting clears 001 and marks the rest.
    // "000144" matches a registration number, not a name. "nobody" shows no row, so marking
    // changes nothing.
    const Case cases[] = {
        {"sao", [](ListPickDialog& d) { d.MarkShown(); }, "'001','004'"},
        {"ACUCAR", [](ListPickDialog& d) { d.MarkShown(); }, "'001','002'"},
        {"ção", [](ListPickDialog& d) { d.InvertShown(); }, "'001','003'"},
        {"", [](ListPickDialog& d) { d.InvertShown(); }, "'002','003','004','005'"},
        {"silva", [](ListPickDialog& d) { d.UnmarkShown(); }, ""},
        {"000144", [](ListPickDialog& d) { d.MarkShown(); }, "'001','004'"},
        {"nobody", [](ListPickDialog& d) { d.MarkShown(); }, "'001'"},
    };
    for (const Case& c : cases) {
        int shownRows = -1;
        const std::string out = Run("'001'", [&](ListPickDialog& d) {
            d.FilterBox()->setText(QString::fromUtf8(c.filter));
            shownRows = d.Proxy().rowCount();
            c.act(d);
            Ok(d);
        });
        EXPECT_EQ(out, c.codes) << c.filter;
        // shownRows can still be -1 only if the drive never ran.
        EXPECT_GE(shownRows, 0);
    }
}

// Each step types a filter and says on which source row the list stands after it: the row it
// stood on while the filter still shows it, else the first row shown.
TEST_F(PesquisaListaTest, FilterKeepsTheCurrentRowWhileItIsShown)
{
    // Traced from row 2: "maria" and "ma" both keep Maria current. "sao" hides her, so the list
    // moves to row 3, and the empty filter keeps it there. "nobody" leaves no row, given as -1.
    // With no row to keep, "o" then takes the first one shown, row 0.
    const std::pair<const char*, int> steps[] = {{"maria", 2}, {"ma", 2}, {"sao", 3}, {"", 3}, {"nobody", -1}, {"o", 0}};
    std::vector<int> rows;
    Run("", [&](ListPickDialog& d) {
        d.SetCurrentRow(2);
        for (const auto& [filter, row] : steps) {
            d.FilterBox()->setText(QString::fromUtf8(filter));
            rows.push_back(d.CurrentRow());
        }
        d.reject();
    });
    std::vector<int> expected;
    for (const auto& step : steps) expected.push_back(step.second);
    EXPECT_EQ(rows, expected);
}

TEST_F(PesquisaListaTest, FilteredRowsKeepTheSortOrder)
{
    QStringList names;
    Run("", [&](ListPickDialog& d) {
        const int name = d.Model().FirstTextColumn() + 1;
        d.View()->sortByColumn(name, Qt::DescendingOrder);
        // The filter is set after the sort. Falling back to dataset order would put João first
        // instead of São Paulo.
        d.FilterBox()->setText("ao");
        for (int r = 0; r < d.View()->model()->rowCount(); ++r) names << d.View()->model()->index(r, name).data().toString();
        d.reject();
    });
    EXPECT_EQ(names, QStringList({QString::fromUtf8("São Paulo Comércio"), QString::fromUtf8("Maria Conceição"),
                                  QString::fromUtf8("João da Silva"), QString::fromUtf8("Açúcar União Ltda")}));
}

TEST_F(PesquisaListaTest, CountFollowsTheMarks)
{
    std::vector<QString> counts;
    Run("", [&](ListPickDialog& d) {
        counts.push_back(d.CountLabel()->text());
        // The mark is set on the model directly, not through a dialog action, and the label must
        // still follow.
        d.Model().SetMarked(2, true);
        counts.push_back(d.CountLabel()->text());
        // Row 2 is already marked and must not be counted twice: the count goes from 1 to 5, not
        // 6.
        d.MarkShown();
        counts.push_back(d.CountLabel()->text());
        d.InvertShown();
        counts.push_back(d.CountLabel()->text());
        d.reject();
    });
    EXPECT_EQ(counts, (std::vector<QString>{"0 de 5 marcados", "1 de 5 marcados", "5 de 5 marcados",
                                            "0 de 5 marcados"}));
}

TEST_F(PesquisaListaTest, PastedCodesAreMarked)
{
    QString status;
    const std::string out = Run("'005'", [&](ListPickDialog& d) {
        // Line breaks, blanks, semicolons, commas and tabs all separate codes, and a run of them
        // yields no empty code. Four codes are read and 999 is unknown, hence "3 de 4". The status
        // counts pasted codes, so 005, marked beforehand, is not in it but stays in the result.
        d.PasteCodes("004\r\n 001 ;999,\t002");
        status = d.StatusLabel()->text();
        Ok(d);
    });
    EXPECT_EQ(out, "'001','002','004','005'");
    EXPECT_TRUE(status.contains("3 de 4")) << status.toStdString();
    EXPECT_TRUE(status.contains("999")) << status.toStdString();
}

// Codes typed by hand lose their zeros: a pasted code finds the key it is the end of once
// fitted to the key's width with zeros, and only that one.
TEST_F(PesquisaListaTest, PastedCodesAreFittedWithLeadingZeros)
{
    QString status;
    const std::string out = Run("", [&](ListPickDialog& d) {
        // Keys are three characters wide, so "4" becomes 004 and "01" becomes 001. "9" and "0"
        // become 009 and 000, which no client has. "0003" and "00005x" are longer than a key;
        // zeros are added but not stripped, so "0003" does not find 003. That makes two of six.
        d.PasteCodes("4\n01;0003;9;0;00005x");
        status = d.StatusLabel()->text();
        Ok(d);
    });
    EXPECT_EQ(out, "'001','004'");
    EXPECT_TRUE(status.contains("2 de 6")) << status.toStdString();
    EXPECT_TRUE(status.contains("0003, 9, 0, 00005x")) << status.toStdString();
}

TEST_F(PesquisaListaTest, PasteTakesTheClipboard)
{
    QGuiApplication::clipboard()->setText("003\n005");
    // Reads the text back first, because a platform without a working clipboard should skip the
    // test, not fail it.
    if (QGuiApplication::clipboard()->text() != "003\n005") GTEST_SKIP() << "no clipboard on this platform";
    EXPECT_EQ(Run("", [](ListPickDialog& d) {
                  d.PasteFromClipboard();
                  Ok(d);
              }),
              "'003','005'");
}

TEST_F(PesquisaListaTest, ShowsTheVisibleFieldsWithTheirLabelsAndWidths)
{
    QStringList headers;
    std::vector<int> widths;
    int charWidth = 0;
    Run("", [&](ListPickDialog& d) {
        for (int c = 0; c < d.Proxy().columnCount(); ++c) {
            headers << d.Proxy().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            widths.push_back(d.View()->columnWidth(c));
        }
        charWidth = d.View()->fontMetrics().averageCharWidth();
        d.reject();
    });
    // The first column holds the marks and has no header. The code and person type fields are not
    // visible, so they get no column.
    EXPECT_EQ(headers, (QStringList{"", QString::fromUtf8("Nr. Inscrição"), "Nome"}));
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_GE(widths[1], 22 * charWidth);
    // The number field asks for 22 characters. The upper bound leaves room for cell margins of
    // less than one character plus 13 pixels: with 8-pixel characters, the width must be at least
    // 176 and below 197.
    EXPECT_LT(widths[1], 23 * charWidth + 13);
}

TEST_F(PesquisaListaTest, TheTableIsNamedByTheListsTitle)
{
    QString name;
    Run("", [&](ListPickDialog& d) {
        // Asks through the accessibility interface, the way a screen reader gets the name.
        name = QAccessible::queryAccessibleInterface(d.View())->text(QAccessible::Name);
        d.reject();
    });
    EXPECT_EQ(name, "Cliente");
}

TEST_F(PesquisaListaTest, TextHandlerSeesTheRowItIsAskedFor)
{
    // The screen's handler reads the person type through its own field reference.
    number_->SetOnGetText([this](pf::TField*, std::string& text, bool) {
        text = pf::FormatMaskText(pf::PictPess(type_->AsString()), number_->AsString());
    });
    // Placing the dataset on record 3 makes two things visible. The dataset must move to each row
    // asked for, or the handler would give the same client five times, and it must be back on 3
    // afterwards.
    dataSet_->SetRecNo(3);
    std::vector<QString> texts;
    Run("", [&](ListPickDialog& d) {
        // CellText counts the text columns only, so 0 is the registration number here, while in
        // the view column 0 is the mark.
        for (int r = 0; r < d.Model().rowCount(); ++r) texts.push_back(d.Model().CellText(r, 0));
        d.reject();
    });
    EXPECT_EQ(texts, (std::vector<QString>{"123.456.789-01", "12.345.678/0001-99", "987.654.321-00",
                                           "11.222.333/0001-44", "555.666.777-88"}));
    EXPECT_EQ(dataSet_->RecNo(), 3) << "the dataset is left on the row it was";
}

TEST_F(PesquisaListaTest, WrongArgumentsAreRefusedBeforeTheListOpens)
{
    std::string codes = "'001'";
    // If the dialog did open, the hook would count it and close it, so the test fails on shown_
    // and does not hang.
    ListPickDialog::SetShownHook([&](ListPickDialog& d) {
        ++shown_;
        d.reject();
    });
    EXPECT_THROW(pf::PesquisaLista(source_, "NOSUCHFIELD", "Cliente", false, codes), pf::Exception);
    EXPECT_THROW(pf::PesquisaLista(nullptr, "CDCLIENTE", "Cliente", false, codes), pf::Exception);
    // Codes without quotes are refused as a whole, and the caller's string must come back
    // unchanged.
    std::string malformed = "001,002";
    EXPECT_THROW(pf::PesquisaLista(source_, "CDCLIENTE", "Cliente", false, malformed), pf::Exception);
    EXPECT_EQ(shown_, 0);
    EXPECT_EQ(malformed, "001,002");
}

TEST_F(PesquisaListaTest, SingleChoiceGivesTheOneRowChosen)
{
    std::string codes = "'003'";
    int current = -1;
    ListPickDialog::SetShownHook([&](ListPickDialog& d) {
        current = d.CurrentRow();
        // The chosen row replaces the code that came in: '003' goes in, row 1 is picked and only
        // '002' comes out.
        d.SetCurrentRow(1);
        d.OkButton()->click();
    });
    pf::PesquisaLista(source_, "CDCLIENTE", "Cliente", true, codes);
    EXPECT_EQ(current, 2) << "the list opens on the code it was given";
    EXPECT_EQ(codes, "'002'");
}

TEST_F(PesquisaListaTest, LongListsOpenWithoutAskingEveryRow)
{
    std::vector<utils_test::Client> many;
    // Sized once, up front: many keeps c_str() pointers into these strings, and a vector that grew
    // could move them and leave the pointers dangling.
    std::vector<std::string> codes(100000);
    for (int i = 0; i < 100000; ++i) {
        // The code is 100000 plus the row, so '100007' is row 7 and '199999' is the last row.
        codes[i] = std::to_string(100000 + i);
        many.push_back({codes[i].c_str(), "12345678901", "Cliente", i % 2 ? "F" : "J"});
    }
    Load(many);
    int asked = 0;
    number_->SetOnGetText([&](pf::TField*, std::string& text, bool) {
        ++asked;
        text = number_->AsString();
    });
    const std::string out = Run("'100007','199999'", [&](ListPickDialog& d) {
        // Lets the pending show and paint events run, so that the texts asked for by the visible
        // rows are in the count.
        QApplication::processEvents();
        d.Model().SetMarked(0, true);
        Ok(d);
    });
    // The count covers the whole run, so matching the incoming codes and collecting the marked
    // ones on OK must not ask every row for its text either.
    EXPECT_LT(asked, 1000) << "only the rows on screen are asked for their text";
    EXPECT_EQ(out, "'100000','100007','199999'");
}

}  // namespace

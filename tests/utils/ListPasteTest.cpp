// Spreadsheet columns pasted into the multi-select list, the filter over hidden codes and
// registration numbers, "Só marcados" and the count of a long list.
#include "utils/PesquisaLista.h"

#include "ListFixture.h"
#include "core/Text.h"
#include "forms/EditMask.h"
#include "utils/ListPickDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>


namespace {

using pf::ListPickDialog;

std::string Padded(long long value, int width)
{
    std::string text = std::to_string(value);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

// The registration number of a client numbered i: eleven digits for a person, fourteen for a
// company, as the demo clients have them.
std::string Registration(int i, bool company)
{
    return company ? Padded(10000000000000LL + i * 7919LL, 14) : Padded(10000000000LL + i * 7919LL, 11);
}

// A client list laid out as the demo's: 3,000 clients with eight-digit codes, every third a
// company, registration numbers shown through the mask of their person type. A few rows carry
// the numbers the tests paste.
class ListPasteTest : public utils_test::ListTest {
protected:
    static constexpr int kClients = 3000;

    void SetUp() override
    {
        ListTest::SetUp();
        codes_.resize(kClients);
        numbers_.resize(kClients);
        std::vector<utils_test::Client> rows;
        for (int i = 0; i < kClients; ++i) {
            const bool company = i % 3 == 2;
            codes_[i] = Padded(i + 1, 8);
            numbers_[i] = Registration(i, company);
            rows.push_back({codes_[i].c_str(), numbers_[i].c_str(), "Cliente", company ? "J" : "F"});
        }
        numbers_[99] = "57070338660";
        numbers_[199] = "44947415908";
        numbers_[497] = "12345678000199";
        rows[99].number = numbers_[99].c_str();
        rows[199].number = numbers_[199].c_str();
        rows[497].number = numbers_[497].c_str();
        rows[497].type = "J";
        Load(rows);
        number_->SetOnGetText([this](pf::TField*, std::string& text, bool) {
            text = pf::FormatMaskText(pf::PictPess(type_->AsString()), number_->AsString());
        });
    }
    void TearDown() override
    {
        ListPickDialog::SetShownHook(nullptr);
        ListTest::TearDown();
    }

    std::string Run(std::string codeList, const std::function<void(ListPickDialog&)>& drive)
    {
        ListPickDialog::SetShownHook(drive);
        pf::PesquisaLista(source_, "CDCLIENTE", "Cliente", false, codeList);
        return codeList;
    }

    static QPushButton* Button(ListPickDialog& d, const QString& text)
    {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    std::vector<std::string> codes_;
    std::vector<std::string> numbers_;
};

// A table copied from a spreadsheet: a header line, a code column that lost its zeros and a
// registration column with masked and bare numbers, lines ending in CRLF.
TEST_F(ListPasteTest, PastedTableMarksCodesAndRegistrationNumbers)
{
    const QString table = QString::fromUtf8("Código\tCPF/CNPJ\r\n"
                                            "1946\t\r\n"
                                            "52\t\r\n"
                                            "\t570.703.386-60\r\n"
                                            "\t44947415908\r\n"
                                            "498\t12.345.678/0001-99\r\n");
    QGuiApplication::clipboard()->setText(table);
    if (QGuiApplication::clipboard()->text() != table) GTEST_SKIP() << "no clipboard on this platform";
    QString status, count, shownCount;
    int shownRows = -1;
    const std::string out = Run("", [&](ListPickDialog& d) {
        Button(d, QString::fromUtf8("&Colar códigos"))->click();
        status = d.StatusLabel()->text();
        count = d.CountLabel()->text();
        d.OnlyMarkedBox()->click();
        shownRows = d.View()->model()->rowCount();
        shownCount = d.CountLabel()->text();
        d.OkButton()->click();
    });
    EXPECT_EQ(out, "'00000052','00000100','00000200','00000498','00001946'");
    EXPECT_EQ(status, QString::fromUtf8("6 de 8 códigos colados foram marcados. Não estão na lista: Código, "
                                        "CPF/CNPJ."));
    EXPECT_EQ(count, "5 de 3.000 marcados");
    EXPECT_EQ(shownRows, 5);
    EXPECT_EQ(shownCount, QString::fromUtf8("5 de 3.000 marcados · 5 mostrados"));
}

// The code is not a column of the client list, yet the filter finds it; registration numbers are
// found as shown and by their bare digits.
TEST_F(ListPasteTest, FilterFindsHiddenCodesAndNumbersWithOrWithoutMask)
{
    struct Case {
        const char* filter;
        std::vector<std::string> codes;  // of the rows shown
    };
    const Case cases[] = {
        {"00001946", {"00001946"}},
        {"570.703.386-60", {"00000100"}},
        {"57070338660", {"00000100"}},
        {"0001-99", {"00000498"}},
        {"12345678000199", {"00000498"}},
        {"nobody", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        QString count;
        Run("", [&](ListPickDialog& d) {
            d.FilterBox()->setText(QString::fromUtf8(c.filter));
            for (int row : d.Proxy().ShownRows()) shown.emplace_back(codes_[row]);
            count = d.CountLabel()->text();
            d.reject();
        });
        EXPECT_EQ(shown, c.codes) << c.filter;
        const QString rows = c.codes.size() == 1 ? "1 mostrado" : QString::number(c.codes.size()) + " mostrados";
        EXPECT_EQ(count, QString::fromUtf8("0 de 3.000 marcados · ") + rows) << c.filter;
    }
}

TEST_F(ListPasteTest, FilterSaysWhatItSearches)
{
    QString placeholder;
    Run("", [&](ListPickDialog& d) {
        placeholder = d.FilterBox()->placeholderText();
        d.reject();
    });
    EXPECT_EQ(placeholder, QString::fromUtf8("parte de: Código, Nr. Inscrição ou Nome (números com ou sem máscara)"));
}

// "Só marcados" with the filter: both narrow the rows shown, a row unmarked meanwhile leaves the
// list, and the marks act on the rows shown only.
TEST_F(ListPasteTest, OnlyMarkedShowsTheMarkedRowsAndKeepsTheFilter)
{
    std::vector<std::size_t> shownCounts;
    QString count;
    const std::string out = Run("'00000001','00000002','00000003','00001946'", [&](ListPickDialog& d) {
        d.OnlyMarkedBox()->click();
        shownCounts.push_back(d.Proxy().ShownRows().size());
        d.FilterBox()->setText("0000000");
        shownCounts.push_back(d.Proxy().ShownRows().size());
        d.Model().SetMarked(1, false);
        shownCounts.push_back(d.Proxy().ShownRows().size());
        count = d.CountLabel()->text();
        d.InvertShown();
        d.OnlyMarkedBox()->click();
        d.FilterBox()->clear();
        shownCounts.push_back(d.Proxy().ShownRows().size());
        d.OkButton()->click();
    });
    EXPECT_EQ(shownCounts, (std::vector<std::size_t>{4, 3, 2, 3000}));
    EXPECT_EQ(count, QString::fromUtf8("3 de 3.000 marcados · 2 mostrados"));
    EXPECT_EQ(out, "'00001946'") << "Inverter acted on the two rows shown";
}

// A list source of its own, to try the matching on 100,000 rows without a dataset: the
// registration number shown masked, the name, and an eight-digit key.
class ManyClients : public pf::ListSource {
public:
    explicit ManyClients(int rows)
    {
        for (int i = 0; i < rows; ++i) keys_.push_back(Padded(i + 1, 8));
    }
    int RowCount() const override { return static_cast<int>(keys_.size()); }
    int ColumnCount() const override { return 2; }
    QString Header(int column) const override { return column == 0 ? "Nr. Inscrição" : "Nome"; }
    int WidthChars(int) const override { return 20; }
    QString Text(int row, int column) override
    {
        const bool company = row % 3 == 2;
        if (column == 1) return QString("Cliente %1").arg(row);
        return QString::fromStdString(pf::FormatMaskText(pf::PictPess(company ? "J" : "F"), Registration(row, company)));
    }
    std::string_view Key(int row) override { return keys_[static_cast<std::size_t>(row)]; }

private:
    std::vector<std::string> keys_;
};

TEST(ListPickModelTest, PastedCodesMatchKeysFittedKeysAndNumbersOnALongList)
{
    ManyClients source(100000);
    pf::ListPickModel model(source, true);
    const std::vector<std::string> pasted = {
        "CNPJ",                                            // a header
        "1946",                                            // lost its zeros
        "00099999",                                        // as given
        pf::FormatMaskText(pf::PictPess("F"), Registration(54321, false)),  // masked
        Registration(77777, true),                         // bare
        "123456789",                                       // longer than the keys, and no number
        "Cliente 5",                                       // a name is not matched
    };
    const std::vector<std::string> missing = model.MarkPastedCodes(pasted);
    EXPECT_EQ(missing, (std::vector<std::string>{"CNPJ", "123456789", "Cliente 5"}));
    std::vector<int> marked;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.Marked(r)) marked.push_back(r);
    EXPECT_EQ(marked, (std::vector<int>{1945, 54321, 77777, 99998}));
    EXPECT_EQ(model.MarkedCount(), 4);

    pf::ListPickModel exact(source, true);
    EXPECT_EQ(exact.MarkKeys({"1946", Registration(77777, true), "00000007"}),
              (std::vector<std::string>{"1946", Registration(77777, true)}))
        << "a code list read back names keys only";
}

}  // namespace

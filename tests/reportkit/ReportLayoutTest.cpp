// Pages, groups and totals of a report laid out from a small packet; the same pages whatever the
// size of the layout steps; the spreadsheet export.
#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/Exceptions.h"
#include "reportkit/ReportDocument.h"
#include "reportkit/ReportPaginator.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>

#include <sstream>

namespace {

using K = pf::ReportPaginator::LineKind;

// One row of test data; unlike the packet it has no date, since all rows share one.
struct Row {
    const char* dept;
    const char* client;
    const char* name;
    int qty;
    double value;
};

// Field positions matter to the tests: QTDEVOLVIDA is field 4, the number read back for detail
// lines. The Add calls below must keep to the same order as this list.
pf::DataPacket Packet(const std::vector<Row>& rows)
{
    pf::PacketWriter w({{"CDDEPTO", pf::FieldType::String, 3},
                        {"CDCLIENTE", pf::FieldType::String, 21},
                        {"NMCLIENTE", pf::FieldType::String, 50},
                        {"DTENTRSAID", pf::FieldType::Date, 0},
                        {"QTDEVOLVIDA", pf::FieldType::Integer, 0},
                        {"VRDEVOLVIDO", pf::FieldType::Float, 0}});
    for (const Row& r : rows) {
        w.AddText(r.dept);
        w.AddText(r.client);
        w.AddText(r.name);
        w.AddDate(*pf::EncodeDate(2024, 3, 5));
        w.AddInt(r.qty);
        w.AddFloat(r.value);
    }
    return pf::DataPacket::Decode(w.Finish());
}

pf::ReportDefinition Definition()
{
    pf::ReportDefinition d;
    d.code = "T1";
    // NMCLIENTE is hidden, so the printed columns are date, quantity and value, numbered 0, 1 and
    // 2. The totals below are asked for by these numbers, not by position in this list.
    d.columns = {{"DTENTRSAID", "Data", 25, true, false},
                 {"NMCLIENTE", "Nome", 40, false, false},
                 {"QTDEVOLVIDA", "Qt", 20, true, true},
                 {"VRDEVOLVIDO", "Valor", 25, true, true}};
    d.groups = {{"CDDEPTO", "", "CDDEPTO", "Depto"}, {"CDCLIENTE", "NMCLIENTE", "NMCLIENTE", "Cliente"}};
    return d;
}

class ReportLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps references to argc and argv for as long as it lives, so both are
        // static. It is needed for fonts and text widths, there can be only one in a process, and
        // it is left alive until the process ends.
        static int argc = 1;
        static char name[] = "test_reportkit";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
};

// Rows arrive out of order: the layout keeps each group together all the same.
const std::vector<Row> kRows = {
    {"002", "C1", "Zeca", 1, 10.0}, {"001", "C2", "Ana", 2, 20.5}, {"001", "C1", "Zeca", 3, 30.25},
    {"002", "C1", "Zeca", 4, 40.0}, {"001", "C2", "Ana", 5, 50.0},
};

TEST_F(ReportLayoutTest, GroupsComeInOrderWithTheirTotalsAndTheReportsTotal)
{
    const pf::DataPacket data = Packet(kRows);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    // A height no report reaches and no header put everything on one page, so only the order of
    // lines and the totals are under test.
    pf::ReportPaginator pages(rows, 1e9, 0);
    // The step is larger than the five rows, so one call finishes the layout; Step returns true
    // once nothing is left to lay out.
    ASSERT_TRUE(pages.Step(1000));
    ASSERT_EQ(pages.PageCount(), 1);

    std::ostringstream seen;
    const auto [first, end] = pages.PageLines(0);
    for (std::size_t i = first; i < end; ++i) {
        // What `index` points to depends on the kind of line: a row position for a detail, a group
        // for a heading or footer. For a heading the group's first row gives the code to print,
        // such as 001 at level 0 and C2 at level 1.
        const auto& l = pages.LineAt(i);
        switch (l.kind) {
        case K::GroupContinued: seen << "C" << int(l.level) << " "; break;
        case K::GroupHeader: seen << "H" << int(l.level) << ":" << data.Text(rows.Row(pages.GroupAt(l.index).firstPos), rows.GroupField(l.level)) << " "; break;
        case K::Detail: seen << "D" << data.Text(rows.Row(l.index), 4) << " "; break;
        case K::GroupFooter: seen << "F" << int(l.level) << "=" << pages.GroupTotal(l.index, 1) << "/" << pages.GroupTotal(l.index, 2) << " "; break;
        case K::GrandTotal: seen << "T=" << pages.GrandTotal(1) << "/" << pages.GrandTotal(2); break;
        case K::NoRows: seen << "none"; break;
        }
    }
    // Departments by code, clients by name (Ana before Zeca), each closed by its totals.
    EXPECT_EQ(seen.str(), "H0:001 H1:C2 D2 D5 F1=7/70.5 H1:C1 D3 F1=3/30.25 F0=10/100.75 "
                          "H0:002 H1:C1 D1 D4 F1=5/50 F0=5/50 T=15/150.75");
    // Column 0 is the date, which is not totalled.
    EXPECT_FALSE(pages.IsTotal(0));
    ASSERT_EQ(rows.Columns().size(), 3u);  // the hidden column is left out
}

TEST_F(ReportLayoutTest, PagesAreTheSameWhateverTheStepAndTheFirstComesBeforeTheLast)
{
    std::vector<Row> many;
    // The remainders scatter four combinations of department and client over the packet, so rows
    // of one group lie far apart and have to be gathered. Both clients have the same name, which
    // leaves their code to keep them separate.
    for (int i = 0; i < 2000; ++i) many.push_back({i % 3 ? "001" : "002", i % 7 ? "C1" : "C2", "N", i, i * 1.5});
    const pf::DataPacket data = Packet(many);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    const double height = 8000, header = 1500;

    pf::ReportPaginator whole(rows, height, header);
    // The reference layout, done in a single step; the other takes seven rows at a time and has to
    // end up with identical pages.
    whole.Step(many.size());
    pf::ReportPaginator stepped(rows, height, header);
    while (stepped.PageCount() < 1) ASSERT_FALSE(stepped.Step(7));
    EXPECT_LT(stepped.RowsLaidOut(), many.size() / 10);  // page one is there long before the end
    while (!stepped.Step(7)) {
    }
    ASSERT_EQ(stepped.PageCount(), whole.PageCount());
    // Enough page breaks for the comparison to mean something; a report of one page would pass
    // whatever the step.
    ASSERT_GT(whole.PageCount(), 10);
    for (int p = 0; p < whole.PageCount(); ++p) {
        EXPECT_EQ(stepped.PageLines(p), whole.PageLines(p)) << p;
        // Starts from the header's height because each page gives up that much before its first
        // line. With 8000 and 1500, the lines have 6500 left.
        double used = header;
        const auto [first, end] = whole.PageLines(p);
        for (std::size_t i = first; i < end; ++i) used += pf::ReportPaginator::LineHeight(whole.LineAt(i).kind);
        EXPECT_LE(used, height) << "page " << p << " overflows";
        // A heading must be followed by something of its group on the same page, so the paginator
        // has to move it to the next page when only the heading would fit.
        EXPECT_NE(whole.LineAt(end - 1).kind, K::GroupHeader) << "a heading ends page " << p;
    }
}

TEST_F(ReportLayoutTest, APageThatBeginsInsideGroupsBeginsWithTheirHeadingsContinued)
{
    std::vector<Row> many;
    // Department 001 gets 180 rows of C1 and 120 of C2, and 002 the same. Groups this long run
    // over several pages, so many pages begin in the middle of one.
    for (int i = 0; i < 600; ++i) many.push_back({i < 300 ? "001" : "002", i % 100 < 60 ? "C1" : "C2", "N", i, 1.0});
    const pf::DataPacket data = Packet(many);
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, data);
    const double height = 6000, header = 1500;
    pf::ReportPaginator pages(rows, height, header);
    ASSERT_TRUE(pages.Step(many.size()));
    ASSERT_GT(pages.PageCount(), 5);
    // The groups open where each page begins, followed through every line of the report.
    std::vector<std::uint32_t> open;
    int continuedPages = 0;
    for (int p = 0; p < pages.PageCount(); ++p) {
        const auto [first, end] = pages.PageLines(p);
        std::size_t i = first;
        // One repeated heading per open group, outermost first, before anything else on the page.
        // `i` is left at the first ordinary line for the loop further down.
        for (std::size_t l = 0; l < open.size(); ++l, ++i) {
            ASSERT_LT(i, end);
            EXPECT_EQ(pages.LineAt(i).kind, K::GroupContinued) << "page " << p << " line " << i - first;
            EXPECT_EQ(pages.LineAt(i).level, l) << "page " << p;
            EXPECT_EQ(pages.LineAt(i).index, open[l]) << "page " << p;
        }
        continuedPages += open.empty() ? 0 : 1;
        // Repeated headings take room as well, so they are counted from `first` and not from `i`.
        double used = header;
        for (std::size_t j = first; j < end; ++j) used += pf::ReportPaginator::LineHeight(pages.LineAt(j).kind);
        EXPECT_LE(used, height) << "page " << p << " overflows with its repeated headings";
        for (; i < end; ++i) {
            const auto& line = pages.LineAt(i);
            EXPECT_NE(line.kind, K::GroupContinued) << "a repeated heading inside page " << p;
            if (line.kind == K::GroupHeader) {
                // Cutting the stack to the heading's level closes whatever was open at that level
                // or deeper, then the new group takes the place: a client heading at level 1 keeps
                // the department and replaces the client.
                open.resize(line.level);
                open.push_back(line.index);
            } else if (line.kind == K::GroupFooter) {
                // A footer closes its own group and what is inside it: level 1 leaves the
                // department open, level 0 leaves nothing. A page that begins right after a
                // department's footer therefore needs no repeated heading.
                open.resize(line.level);
            }
        }
    }
    // Guards against a layout in which pages happen to begin between groups, where the checks
    // above would have nothing to look at.
    EXPECT_GT(continuedPages, 3);
}

TEST_F(ReportLayoutTest, NoRowsIsOnePageSayingSoAndATotalOnTextIsRefused)
{
    // No rows, but the fields are still declared, so the definition can be checked against them.
    const pf::DataPacket empty = Packet({});
    const pf::ReportDefinition def = Definition();
    const pf::ReportRows rows(def, empty);
    pf::ReportPaginator pages(rows, 8000, 1500);
    ASSERT_TRUE(pages.Step(100));
    ASSERT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(pages.PageLines(0), (std::pair<std::size_t, std::size_t>{0, 1}));
    EXPECT_EQ(pages.LineAt(0).kind, K::NoRows);

    pf::ReportDefinition bad = def;
    // Column 0 is the date, which cannot be summed. The rows accept it and the paginator's
    // constructor refuses it, even though there is no row to add up.
    bad.columns[0].total = true;
    const pf::ReportRows badRows(bad, empty);
    EXPECT_THROW(pf::ReportPaginator(badRows, 8000, 1500), pf::Exception);
    // A field missing from the data is refused earlier, when the rows are built, and the message
    // has to name it.
    bad.columns[0].field = "NOPE";
    try {
        pf::ReportRows r(bad, empty);
        FAIL() << "a field the data lacks was taken";
    } catch (const pf::Exception& e) {
        EXPECT_NE(e.message().find("'NOPE'"), std::string::npos);
    }
}

// Where a page's texts land: each with its place, and its width as shaping makes it.
class TextRecorder : public QPaintEngine, public QPaintDevice {
public:
    struct Text {
        QString text;
        double left, right;  // report units
    };
    // Claiming all features makes QPainter hand the text over as it is, without replacing what the
    // engine lacks with drawing of its own.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // In report units: at 720 dpi the painter's scale to the device is one.
        const double width = QFontMetricsF(item.font()).horizontalAdvance(item.text());
        texts.push_back({item.text(), p.x(), p.x() + width});
    }
    // One object is both the device and its engine. Qt declares this method const but wants a
    // pointer it can change, hence the cast.
    QPaintEngine* paintEngine() const override { return const_cast<TextRecorder*>(this); }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        // At 720 dpi an A4 page is about 5953 by 8419 units, which the width and height below are
        // large enough to hold.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 720;
        case PdmWidth: return 6000;
        case PdmHeight: return 8500;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        default: return 1000;
        }
    }
    std::vector<Text> texts;
};

// The painter places texts without shaping most of them twice: right-aligned numbers still end
// exactly at their column's edge, kerned digits ("11") included, and a text too long for its
// cell is cut with an ellipsis inside it.
TEST_F(ReportLayoutTest, RightAlignedNumbersEndAtTheColumnsEdgeAndALongTextIsCutToFit)
{
    // The rows keep only a pointer to these characters, so the string must live until the packet
    // has been built from them.
    const std::string longName(50, 'W');
    const std::vector<Row> rows = {{"001", "C1", longName.c_str(), 1111, 111.11}, {"001", "C1", longName.c_str(), 2, 5.0},
                                   {"001", "C1", longName.c_str(), 11, 1234567.89}, {"001", "C1", longName.c_str(), 7, 0.5}};
    pf::ReportDefinition def = Definition();
    def.columns[1].visible = true;  // the name, in a column far too narrow for it
    def.columns[1].widthMm = 10;
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    pf::ReportDocument document(def, std::make_shared<const pf::DataPacket>(Packet(rows)), pf::ReportHeader{}, page);
    // Page 0 can be painted only after it has been laid out.
    document.LayOutAll();
    TextRecorder recorder;
    {
        // In a block of its own, so that painting has ended before the recorded texts are
        // examined.
        QPainter painter(&recorder);
        document.PaintPage(painter, 0, 720);  // report units are device pixels at 720 dpi
    }
    const double pageWidth = pf::ReportPainter::PrintableSize(page).width();
    std::map<std::string, std::vector<double>> rightEdges;  // per column of numbers
    bool cut = false;
    for (const auto& t : recorder.texts) {
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_GE(t.left, 0);
        EXPECT_LE(t.right, pageWidth + 1e-6);
        const std::string text = t.text.toStdString();
        // The ellipsis character marks a text that was cut; what is left must still begin with the
        // name's own first letter and not be the ellipsis alone.
        if (t.text.endsWith(QChar(0x2026))) {
            cut = true;
            EXPECT_TRUE(t.text.startsWith(QLatin1Char('W')));
        }
        // Leaves only texts made of digits and separators; a date such as 05/03/2024 drops out
        // because of its slashes.
        if (text.find_first_not_of("0123456789.,") != std::string::npos) continue;
        // A decimal comma tells the two columns apart: 5,00 is a value, 11 a quantity.
        rightEdges[text.find(',') == std::string::npos ? "Qt" : "Valor"].push_back(t.right);
    }
    EXPECT_TRUE(cut) << "the client's name was not cut to its column";
    // The rows' values, the groups' and the report's totals.
    ASSERT_GE(rightEdges["Valor"].size(), 6u);
    // Four rows in one client of one department give four figures, two group totals and the
    // report's total in each column, so six is a cautious minimum that still includes totals.
    ASSERT_GE(rightEdges["Qt"].size(), 6u);
    // The edges are compared with each other and not with a fixed number, so the test holds for
    // any font and any column position.
    for (const auto& [column, edges] : rightEdges)
        for (double e : edges) EXPECT_NEAR(e, edges.front(), 1e-6) << column;
}

}  // namespace

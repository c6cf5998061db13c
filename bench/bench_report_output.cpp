// The returns report's exports, and how soon the window answers once the user cancels a long
// step, at each size.
// - XLSX: the preview's export (cells on a worker thread behind the progress window, packing,
//   the rename of the temporary file) against a bare libxlsxwriter loop writing the same cells:
//   the same sheets, columns, cell types and number formats, the same totals (the loop sums them
//   itself), the same workbook options (rows to disk as written, zip64, temporary files in the
//   target's folder), texts converted from Windows-1252 the same way, on a thread of its own.
// - PDF: the preview's export (pages painted in steps behind the progress window, the event
//   handling between them, the temporary file and its rename) against a bare QPdfWriter loop
//   painting the same lines: every text at the place, in the font, our painter put it (recorded
//   from our pages before timing, so the loop formats, elides and lays out nothing) and the same
//   rules, on the same page layout at the same resolution, with the same title and creator.
// - Cancel: the time from the click on Cancel to the window handling its next event, during the
//   server's work on the rows, while the PDF is written, the CSV is written, the XLSX's cells
//   are written and while it is packed; the worst of the runs against the 0.2 s limit. Measured
//   only where the step lasts long enough for the click to meet it.
// Both sides of each pair share the report: its rows fetched once, its pages laid out once.
#include "Measure.h"
#include "ReportSetup.h"

#include "basescreen/ReportFetch.h"
#include "basescreen/ReportOutput.h"
#include "basescreen/ReportProgress.h"
#include "core/Cp1252.h"
#include "core/FreedMemory.h"
#include "reportkit/ReportDocument.h"
#include "reportkit/ReportExport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// ---- the bare XLSX loop ----

void check(lxw_error e)
{
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("libxlsxwriter: ") + lxw_strerror(e));
}

struct Group {
    std::size_t level, firstPos, rows = 0;
    std::vector<double> sums;
};

void bareXlsx(const pf::ReportRows& rows, const pf::ReportHeader& header, const std::string& path,
              const std::vector<pf::ExportColumn>& columns)
{
    const pf::DataPacket& d = rows.Data();
    std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (!wb) throw std::runtime_error("cannot create " + path);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* number[2][2];  // [bold][decimal]
    for (int b = 0; b < 2; ++b)
        for (int dec = 0; dec < 2; ++dec) {
            number[b][dec] = workbook_add_format(wb);
            format_set_num_format(number[b][dec], dec ? "#,##0.00" : "#,##0");
            if (b) format_set_bold(number[b][dec]);
        }
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_worksheet* sheet = workbook_add_worksheet(wb, "Devoluções");
    lxw_worksheet* totalsSheet = workbook_add_worksheet(wb, "Totais");
    lxw_worksheet* criteriaSheet = workbook_add_worksheet(wb, "Critérios");

    std::vector<int> totals;
    for (std::size_t c = 0; c < rows.Columns().size(); ++c)
        if (rows.Columns()[c]->total) totals.push_back(rows.ColumnField(c));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), pf::toUtf8(columns[c].caption).c_str(), bold));
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 14, nullptr));
    }
    const std::size_t levels = rows.Groups().size();
    std::vector<Group> open, closed;
    std::vector<double> grand(totals.size(), 0.0);
    for (std::size_t pos = 0; pos < rows.Count(); ++pos) {
        const std::size_t row = rows.Row(pos);
        const auto r = static_cast<lxw_row_t>(pos + 1);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto f = static_cast<std::size_t>(columns[c].field);
            if (d.IsNull(row, f)) continue;
            const auto col = static_cast<lxw_col_t>(c);
            if (columns[c].type == pf::FieldType::String)
                check(worksheet_write_string(sheet, r, col, pf::toUtf8(d.Text(row, f)).c_str(), nullptr));
            else if (columns[c].type == pf::FieldType::Date)
                check(worksheet_write_number(sheet, r, col, d.Number(row, f), date));
            else
                check(worksheet_write_number(sheet, r, col, d.Number(row, f),
                                             number[0][columns[c].type != pf::FieldType::Integer]));
        }
        for (std::size_t level = 0; level < levels; ++level) {
            const auto key = static_cast<std::size_t>(rows.GroupField(level));
            if (level < open.size() && d.Text(rows.Row(open[level].firstPos), key) == d.Text(row, key)) continue;
            while (open.size() > level) {
                closed.push_back(std::move(open.back()));
                open.pop_back();
            }
            for (std::size_t l = level; l < levels; ++l) open.push_back({l, pos, 0, std::vector<double>(totals.size())});
            break;
        }
        for (std::size_t t = 0; t < totals.size(); ++t) {
            if (d.IsNull(row, static_cast<std::size_t>(totals[t]))) continue;
            const double v = d.Number(row, static_cast<std::size_t>(totals[t]));
            grand[t] += v;
            for (Group& g : open) g.sums[t] += v;
        }
        for (Group& g : open) ++g.rows;
    }
    while (!open.empty()) {
        closed.push_back(std::move(open.back()));
        open.pop_back();
    }
    const auto last = static_cast<lxw_row_t>(rows.Count());
    worksheet_freeze_panes(sheet, 1, 0);
    check(worksheet_autofilter(sheet, 0, 0, std::max<lxw_row_t>(last, 1), static_cast<lxw_col_t>(columns.size() - 1)));
    check(worksheet_write_string(sheet, last + 2, 0, pf::toUtf8("Total geral (" + header.Count(rows.Count()) + ")").c_str(), bold));
    for (std::size_t t = 0; t < totals.size(); ++t) {
        std::size_t c = 0;
        while (columns[c].field != totals[t]) ++c;
        char from[32], to[32];
        lxw_rowcol_to_cell(from, 1, static_cast<lxw_col_t>(c));
        lxw_rowcol_to_cell(to, std::max<lxw_row_t>(last, 1), static_cast<lxw_col_t>(c));
        const std::string formula = std::string("=SUBTOTAL(9,") + from + ":" + to + ")";
        check(worksheet_write_formula_num(sheet, last + 2, static_cast<lxw_col_t>(c), formula.c_str(),
                                          number[1][columns[c].type != pf::FieldType::Integer], grand[t]));
    }

    lxw_col_t c = 0;
    for (const char* title : {"Nível", "Código", "Nome", "Linhas"}) check(worksheet_write_string(totalsSheet, 0, c++, title, bold));
    for (int field : totals)
        for (const pf::ExportColumn& col : columns)
            if (col.field == field) check(worksheet_write_string(totalsSheet, 0, c++, pf::toUtf8(col.caption).c_str(), bold));
    std::stable_sort(closed.begin(), closed.end(), [](const Group& a, const Group& b) {
        return a.firstPos != b.firstPos ? a.firstPos < b.firstPos : a.level < b.level;
    });
    lxw_row_t r = 1;
    for (const Group& g : closed) {
        const std::size_t row = rows.Row(g.firstPos);
        check(worksheet_write_string(totalsSheet, r, 0, pf::toUtf8(rows.Groups()[g.level]->caption).c_str(), nullptr));
        check(worksheet_write_string(totalsSheet, r, 1, pf::toUtf8(d.Text(row, static_cast<std::size_t>(rows.GroupField(g.level)))).c_str(), nullptr));
        if (const int name = rows.GroupNameField(g.level); name >= 0)
            check(worksheet_write_string(totalsSheet, r, 2, pf::toUtf8(d.Text(row, static_cast<std::size_t>(name))).c_str(), nullptr));
        check(worksheet_write_number(totalsSheet, r, 3, static_cast<double>(g.rows), number[0][0]));
        for (std::size_t t = 0; t < totals.size(); ++t)
            check(worksheet_write_number(totalsSheet, r, static_cast<lxw_col_t>(4 + t), g.sums[t],
                                         number[0][d.Fields()[static_cast<std::size_t>(totals[t])].type != pf::FieldType::Integer]));
        ++r;
    }
    worksheet_freeze_panes(totalsSheet, 1, 0);

    r = 0;
    check(worksheet_write_string(criteriaSheet, r++, 0, pf::toUtf8(header.title).c_str(), bold));
    for (const auto& [caption, value] : header.criteria) {
        check(worksheet_write_string(criteriaSheet, r, 0, pf::toUtf8(caption).c_str(), nullptr));
        check(worksheet_write_string(criteriaSheet, r++, 1, pf::toUtf8(value).c_str(), nullptr));
    }
    for (const auto& [caption, value] : {std::pair<const char*, std::string>{"Emitido em", header.issued},
                                         {"Tela", header.screenCode}, {"Relatório", header.reportCode}}) {
        check(worksheet_write_string(criteriaSheet, r, 0, caption, nullptr));
        check(worksheet_write_string(criteriaSheet, r++, 1, pf::toUtf8(value).c_str(), nullptr));
    }
    check(workbook_close(wb));
}

// ---- the bare PDF loop: the lines our painter draws, recorded, then painted by a plain loop ----

struct TextAt {
    int font;  // index into the recorded fonts
    QPointF at;
    QString text;
};
struct RecordedPage {
    QTransform transform;  // the painter's, from report units to the device's pixels
    std::vector<TextAt> texts;
    std::vector<QLineF> rules;
};

// A paint engine that keeps what is drawn on it: texts with their place and font, and lines.
class Recorder : public QPaintEngine {
public:
    Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform) transform = state.transform();
        // The painter's font as set, every property of it (a text item's font may lack some,
        // the hinting among them, which changes how costly the text is to draw).
        if (state.state() & QPaintEngine::DirtyFont) current = state.font();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QFont& f = current;
        auto known = std::find(fonts.begin(), fonts.end(), f);
        if (known == fonts.end()) known = fonts.insert(fonts.end(), f);
        if (page->texts.empty() && page->rules.empty()) page->transform = transform;
        else mixed = mixed || transform != page->transform;
        page->texts.push_back({static_cast<int>(known - fonts.begin()), p, item.text()});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        if (page->texts.empty() && page->rules.empty()) page->transform = transform;
        for (int i = 0; i < count; ++i) page->rules.push_back(lines[i]);
    }

    std::vector<QFont> fonts;
    RecordedPage* page = nullptr;
    QTransform transform;
    QFont current;
    bool mixed = false;  // a page painted under more than one transform: the loop could not replay it
};

// QPdfWriter::metric is protected; a writer that lends it.
class Writer : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    using QPdfWriter::metric;
};

// A page of the PDF's size and resolution to paint our pages on for the recorder.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(Recorder& engine, const Writer& like) : engine_(engine), like_(like) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override { return like_.metric(m); }

private:
    Recorder& engine_;
    const Writer& like_;
};

void setUpWriter(QPdfWriter& writer, const pf::ReportDocument& document)
{
    writer.setTitle(pf::toQString(document.Header().title));
    writer.setCreator(QStringLiteral("DGX51200"));
    writer.setPageLayout(document.PageLayout());
}

std::vector<RecordedPage> recordPages(const pf::ReportDocument& document, const QString& scratch, std::vector<QFont>& fonts)
{
    Writer like(scratch);
    setUpWriter(like, document);
    Recorder engine;
    RecordingDevice device(engine, like);
    std::vector<RecordedPage> pages(static_cast<std::size_t>(document.PageCount()));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        engine.page = &pages[i];
        QPainter painter(&device);
        document.PaintPage(painter, static_cast<int>(i), like.logicalDpiX());
    }
    if (engine.mixed) throw std::runtime_error("a page paints under more than one transform");
    fonts = engine.fonts;
    for (const QFont& f : fonts)
        std::printf("  font recorded: %s\n", f.toString().toStdString().c_str());
    return pages;
}

void barePdf(const pf::ReportDocument& document, const std::vector<RecordedPage>& pages, const std::vector<QFont>& fonts,
             const QString& path)
{
    QPdfWriter writer(path);
    setUpWriter(writer, document);
    QPainter painter(&writer);
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) writer.newPage();
        painter.setTransform(pages[i].transform);
        int font = -1;
        for (const TextAt& t : pages[i].texts) {
            if (t.font != font) painter.setFont(fonts[static_cast<std::size_t>(font = t.font)]);
            painter.drawText(t.at, t.text);
        }
        painter.drawLines(pages[i].rules.data(), static_cast<int>(pages[i].rules.size()));
    }
}

// ---- Cancel until the window answers ----

// Runs work behind a progress window over a shown window, clicks its Cancel delayMs after the
// stage whose text holds stage shows, and gives the time from the click to the window's next
// event; nothing when the work ended before the click met it.
std::optional<double> cancelToAnswer(const std::function<void(pf::ReportProgress&)>& work, const QString& stage, int delayMs)
{
    QWidget window;
    window.resize(400, 260);
    window.show();
    bench::Clock::time_point clicked{}, answered{};
    bool cancelled = false, clickedOnce = false;
    std::optional<bench::Clock::time_point> stageSeen;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clickedOnce) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (!dialog || !dialog->isVisible() || !dialog->labelText().contains(stage)) continue;
            if (!stageSeen) stageSeen = bench::Clock::now();
            if (bench::MsSince(*stageSeen) < delayMs) return;
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("Cancelar")) {
                    clickedOnce = true;
                    clicked = bench::Clock::now();
                    b->click();
                }
        }
    });
    QEventLoop loop;
    QTimer::singleShot(0, &window, [&] {
        watch.start();
        try {
            pf::ReportProgress progress(&window, "DGX512");
            work(progress);
        } catch (const pf::ReportCancelled&) {
            cancelled = true;
        }
        // Back in the event loop: the window's next event.
        QTimer::singleShot(0, &window, [&] {
            answered = bench::Clock::now();
            loop.quit();
        });
    });
    loop.exec();
    watch.stop();
    if (!cancelled || !clickedOnce) return std::nullopt;
    return std::chrono::duration<double, std::milli>(answered - clicked).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_report_output --host H --port P --rows N --report-dir DIR [--runs R] [--scratch DIR]\n"
                  "                    [--only xlsx|pdf|cancel]\n"
                  "    fetches report DGX512 (branch 0001, N rows) from the server and measures its XLSX and PDF\n"
                  "    exports against bare libxlsxwriter and QPdfWriter loops, and the time from Cancel to the\n"
                  "    window answering during its long steps. Files go to a temporary folder inside DIR\n"
                  "    (default the system's). QT_QPA_PLATFORM=offscreen.");
        return 0;
    }
    try {
        const long rows = std::stol(bench::Option(argc, argv, "--rows", "0"));
        const std::string reports = bench::Option(argc, argv, "--report-dir");
        const int runs = std::stoi(bench::Option(argc, argv, "--runs", rows >= 100000 ? "5" : "7"));
        qputenv("DGX_SERVER_HOST", QByteArray::fromStdString(bench::Option(argc, argv, "--host", "127.0.0.1")));
        qputenv("DGX_SERVER_PORT", QByteArray::fromStdString(bench::Option(argc, argv, "--port", "47512")));
        pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
        QApplication app(argc, argv);
        const std::string scratchRoot = bench::Option(argc, argv, "--scratch", QDir::tempPath().toStdString());
        QTemporaryDir scratch(QString::fromStdString(scratchRoot) + QStringLiteral("/bench-output-XXXXXX"));
        if (!scratch.isValid()) throw std::runtime_error("no scratch folder in " + scratchRoot);
        const std::string only = bench::Option(argc, argv, "--only");
        const auto wanted = [&](const char* part) { return only.empty() || only == part; };
        const auto file = [&](const char* name) { return scratch.filePath(QString::fromLatin1(name)).toStdString(); };

        const pf::ReportDefinition def = pf::LoadReportDefinition(reports + "/DGX512.json");
        const pf::TParams params = bench::ReportParams(def);
        std::shared_ptr<const pf::DataPacket> data;
        pf::CriteriaNames names;
        {
            pf::ReportProgress progress(nullptr, "DGX512");
            data = std::make_shared<const pf::DataPacket>(pf::FetchReportRows(def, params, progress, &names));
        }
        if (static_cast<long>(data->RowCount()) != rows)
            throw std::runtime_error("the report holds " + std::to_string(data->RowCount()) + " rows, expected " +
                                     std::to_string(rows));
        pf::ReportDocument document(def, data, bench::ReportHeaderOf(def, params, *data, names), bench::ReportPage());
        document.LayOutAll();  // as the preview has it once its layout is done
        std::printf("  %ld rows, %d pages\n", rows, document.PageCount());

        // Each side writes a new file, as an export usually does: the last run's goes before
        // timing. Both files' sizes are shown: the two sides must make the same file.
        const auto compare = [&](const char* figure, const char* kind, const std::function<void(const std::string&)>& ours,
                                 const std::function<void(const std::string&)>& bare) {
            const std::string oursFile = file((std::string("ours.") + kind).c_str());
            const std::string bareFile = file((std::string("bare.") + kind).c_str());
            const auto timed = [](const std::string& target, const std::function<void(const std::string&)>& work) {
                QFile::remove(QString::fromStdString(target));
                const auto start = bench::Clock::now();
                work(target);
                return bench::MsSince(start);
            };
            const auto oursRun = [&] { return timed(oursFile, ours); };
            const auto bareRun = [&] { return timed(bareFile, bare); };
            bench::Alternate(1, oursRun, bareRun);  // warm-up: fonts, caches, the allocator's arenas
            const auto [o, b] = bench::Alternate(runs, oursRun, bareRun);
            std::printf("  %s files: ours %lld bytes, the bare loop's %lld\n", kind,
                        static_cast<long long>(QFileInfo(QString::fromStdString(oursFile)).size()),
                        static_cast<long long>(QFileInfo(QString::fromStdString(bareFile)).size()));
            bench::Report({figure, rows, o, b, "ms", bench::Goal::AtMost, 1.3, bench::JudgedAt(rows)});
        };

        if (wanted("xlsx")) {
            const std::vector<pf::ExportColumn> columns = pf::ExportColumns(document.Rows());
            compare(
                "report XLSX export vs bare libxlsxwriter loop", "xlsx",
                [&](const std::string& target) {
                    pf::ReportProgress progress(nullptr, "DGX512");
                    pf::ExportReportXlsx(document, target, progress);
                },
                // On a thread of its own, as ours: both allocate from a thread's own arena, not
                // from the main thread's, where the report's rows lie.
                [&](const std::string& target) {
                    std::thread([&] { bareXlsx(document.Rows(), document.Header(), target, columns); }).join();
                });
        }
        if (wanted("pdf")) {
            std::vector<QFont> fonts;
            const std::vector<RecordedPage> pages =
                recordPages(document, scratch.filePath(QStringLiteral("record.pdf")), fonts);
            compare(
                "report PDF export vs bare QPdfWriter loop", "pdf",
                [&](const std::string& target) {
                    pf::ReportProgress progress(nullptr, "DGX512");
                    pf::ExportReportPdf(document, target, progress);
                },
                [&](const std::string& target) { barePdf(document, pages, fonts, QString::fromStdString(target)); });
        }

        // Cancel until the window answers
        const struct {
            const char* name;
            const char* stage;
            int delayMs;
            std::function<void(pf::ReportProgress&)> work;
        } cancels[] = {
            {"fetching the rows", "Buscando", 50,
             [&](pf::ReportProgress& p) { pf::FetchReportRows(def, params, p); }},
            {"writing the PDF", "Gravando o PDF", 100, [&](pf::ReportProgress& p) { pf::ExportReportPdf(document, file("c.pdf"), p); }},
            {"writing the CSV", "Gravando o CSV", 20, [&](pf::ReportProgress& p) { pf::ExportReportCsv(document, file("c.csv"), p); }},
            {"writing the XLSX's cells", "Gravando a planilha", 20,
             [&](pf::ReportProgress& p) { pf::ExportReportXlsx(document, file("c.xlsx"), p); }},
            {"packing the XLSX", "Compactando", 20, [&](pf::ReportProgress& p) { pf::ExportReportXlsx(document, file("c.xlsx"), p); }},
        };
        for (const auto& c : cancels) {
            if (!wanted("cancel")) break;
            std::vector<double> times;
            for (int i = 0; i < std::max(runs, 5); ++i) {
                const std::optional<double> t = cancelToAnswer(c.work, QString::fromLatin1(c.stage), c.delayMs);
                pf::FinishBackgroundWork();
                if (t) times.push_back(*t);
            }
            if (times.empty()) {
                std::printf("  cancel while %s: the step ended before Cancel met it\n", c.name);
                continue;
            }
            const double worst = *std::max_element(times.begin(), times.end());
            std::printf("  cancel while %s: median %.1f ms, worst %.1f ms of %zu\n", c.name, bench::Median(times), worst,
                        times.size());
            bench::Report({std::string("Cancel until the window answers, ") + c.name + " (worst) vs the 0.2 s limit", rows,
                           worst, 200.0, "ms", bench::Goal::AtMost, 1.0, bench::JudgedAt(rows)});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report_output: %s\n", e.what());
        return 1;
    }
    return 0;
}

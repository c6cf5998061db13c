// The client list dialog (PesquisaLista) on the rows of GetCliePesq: opening until its rows are
// first painted, against a bare QTableView over a plain model of the same rows; then marking
// every row and confirming until the code list is formed, against forming the same code list
// from the same codes in a plain loop. Runs under the offscreen platform.
// Shared by both sides of the opening: the rows' texts (the baseline's made before timing), the
// columns and their headers, the view configured as the dialog configures its own (rows of one
// fixed height with no row-number header, the same selection, colours, sorting, column widths
// and current cell), and the same size of the view, taken from the dialog as shown; the run
// stops if the two views differ in any of these.
// Beside the bare view, as the floor of what the dialog can cost (not a target): a bare QDialog
// with the dialog's widgets around that view, each of the same Qt class, text, order and
// layout, in a window of the same size, taken from the dialog as shown; it makes no model,
// filter, count or connection of its own, and the run stops if its view's rows area differs.
// Last, filter keystrokes on a dialog just painted ("s", then "si" and "sil"), each until the
// rows are painted again, against a QSortFilterProxyModel over a new ListPickModel on the same
// rows, behind a view configured as the dialog's, shown and painted before the first keystroke:
// both sides make each row's texts when the filter first asks for them, as neither has shown
// those rows yet. The proxy searches the columns the dialog shows for a fixed string, ignoring
// case, with QString::contains (no regular expression), and tells the view of a new filter as
// one new layout: told range by range, as setFilterFixedString does, Qt's row header takes a
// pass over every row for each range removed (seconds for the first letter over 100,000 rows).
#include "Datasets.h"
#include "Measure.h"
#include "PaintProbe.h"

#include "module/RdmDevolucao.h"
#include "database/SqliteDatabase.h"
#include "core/Cp1252.h"
#include "core/FreedMemory.h"
#include "core/CodeList.h"
#include "utils/DatasetListSource.h"
#include "utils/ListPickDialog.h"
#include "utils/PesquisaLista.h"
#include "utils/ServerReply.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The same rows as plain strings, shown the way the dialog shows them: a check column, the
// masked registration number and the name, under the dialog's headers.
class PlainModel : public QAbstractTableModel {
public:
    std::vector<std::array<QString, 2>> rows;
    std::array<QString, 3> headers;
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == 0) return role == Qt::CheckStateRole ? QVariant(Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole) return {};
        return rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column() - 1)];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return headers[static_cast<std::size_t>(section)];
    }
};

// The strongest way to filter with Qt's proxy: a plain contains-search, and the view told once.
class FixedStringProxy : public QSortFilterProxyModel {
public:
    void SetNeedle(const QString& needle)
    {
        needle_ = needle;
        invalidate();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (needle_.isEmpty()) return true;
        for (int c = 1; c < sourceModel()->columnCount(); ++c)
            if (sourceModel()->index(row, c, parent).data().toString().contains(needle_, Qt::CaseInsensitive)) return true;
        return false;
    }

private:
    QString needle_;
};

// What the baseline's view copies of the dialog's view as shown: its size and column widths.
struct ViewShape {
    QSize size;
    std::vector<int> widths;
};

ViewShape shapeOf(const QTableView& view)
{
    ViewShape shape{view.size(), {}};
    for (int c = 0; c < view.model()->columnCount(); ++c) shape.widths.push_back(view.columnWidth(c));
    return shape;
}

// The view as the dialog configures its own (ListPickDialog's constructor), in the same order:
// the row header's settings before the model comes.
std::unique_ptr<QTableView> configuredView(QAbstractItemModel& model, const ViewShape& shape)
{
    auto view = std::make_unique<QTableView>();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setModel(&model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    for (int c = 0; c < static_cast<int>(shape.widths.size()); ++c) view->setColumnWidth(c, shape.widths[static_cast<std::size_t>(c)]);
    if (model.rowCount() > 0) view->setCurrentIndex(model.index(0, 1));
    view->resize(shape.size);
    return view;
}

// How a view is set up, in every respect that changes the work of its first paint; the run
// stops where the baseline's differs from the dialog's, for a figure against a view doing
// other work would say nothing.
struct ViewSetup {
    bool rowHeaderHidden = false;
    QHeaderView::ResizeMode rowSizing = QHeaderView::Interactive;
    int rowHeight = 0;
    QAbstractItemView::SelectionBehavior selectionBehavior = QAbstractItemView::SelectItems;
    QAbstractItemView::SelectionMode selectionMode = QAbstractItemView::NoSelection;
    bool alternatingColours = false;
    bool wordWrap = false;
    bool sorting = false;
    bool lastColumnStretches = false;
    std::vector<int> widths;
    QSize rowsArea;
    int currentRow = -1, currentColumn = -1;
    bool operator==(const ViewSetup&) const = default;
};

ViewSetup setupOf(const QTableView& view)
{
    ViewSetup s;
    const QHeaderView& rows = *view.verticalHeader();
    s.rowHeaderHidden = rows.isHidden();
    s.rowSizing = rows.count() > 0 ? rows.sectionResizeMode(0) : rows.sectionResizeMode(-1);
    s.rowHeight = rows.defaultSectionSize();
    s.selectionBehavior = view.selectionBehavior();
    s.selectionMode = view.selectionMode();
    s.alternatingColours = view.alternatingRowColors();
    s.wordWrap = view.wordWrap();
    s.sorting = view.isSortingEnabled();
    s.lastColumnStretches = view.horizontalHeader()->stretchLastSection();
    s.widths = shapeOf(view).widths;
    s.rowsArea = view.viewport()->size();
    s.currentRow = view.currentIndex().row();
    s.currentColumn = view.currentIndex().column();
    return s;
}

// The dialog's widgets around its view, as shown: what the floor's bare dialog copies.
struct DialogWidgets {
    QString title, filterLabel, placeholder, onlyMarked, count;
    std::vector<QString> markButtons, dialogButtons;
    QSize size;
};

DialogWidgets widgetsOf(pf::ListPickDialog& dialog)
{
    DialogWidgets w;
    w.title = dialog.windowTitle();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == dialog.FilterBox()) w.filterLabel = label->text();
    w.placeholder = dialog.FilterBox()->placeholderText();
    w.onlyMarked = dialog.OnlyMarkedBox()->text();
    w.count = dialog.CountLabel()->text();
    auto* box = dialog.findChild<QDialogButtonBox*>();
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) (b->parentWidget() == box ? w.dialogButtons : w.markButtons).push_back(b->text());
    w.size = dialog.size();
    return w;
}

// A bare dialog of those widgets around the configured view, laid out as the list dialog lays
// out its own.
std::unique_ptr<QDialog> bareDialog(const DialogWidgets& w, std::unique_ptr<QTableView> view)
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(w.title);
    auto* column = new QVBoxLayout(dialog.get());
    auto* filterRow = new QHBoxLayout;
    auto* label = new QLabel(w.filterLabel, dialog.get());
    auto* filter = new QLineEdit(dialog.get());
    filter->setPlaceholderText(w.placeholder);
    filter->setClearButtonEnabled(true);
    label->setBuddy(filter);
    filterRow->addWidget(label);
    filterRow->addWidget(filter, 1);
    column->addLayout(filterRow);
    column->addWidget(view.release(), 1);
    auto* marks = new QHBoxLayout;
    for (const QString& text : w.markButtons) {
        auto* b = new QPushButton(text, dialog.get());
        b->setAutoDefault(false);
        marks->addWidget(b);
    }
    marks->addWidget(new QCheckBox(w.onlyMarked, dialog.get()));
    marks->addStretch(1);
    marks->addWidget(new QLabel(w.count, dialog.get()));
    column->addLayout(marks);
    auto* buttons = new QDialogButtonBox(dialog.get());
    for (std::size_t i = 0; i < w.dialogButtons.size(); ++i) {
        QPushButton* b = buttons->addButton(w.dialogButtons[i], i == 0 ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
        if (i == 0) b->setDefault(true);
    }
    column->addWidget(buttons);
    dialog->resize(w.size);
    return dialog;
}

QPushButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    throw std::runtime_error("the list has no button " + text.toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::WantsHelp(argc, argv)) {
        std::puts("bench_list_dialog --sqlite-path FILE --rows N [--runs R]\n"
                  "Opens the client list dialog on the clients of an SQLite database seeded with N clients\n"
                  "(until the rows are painted) against a bare QTableView configured as the dialog's view,\n"
                  "and, as its floor, against a bare QDialog with the same widgets around that view,\n"
                  "then marks all and confirms against a plain loop forming the code list, then times filter\n"
                  "keystrokes against a QSortFilterProxyModel over the same rows.\n"
                  "Set QT_QPA_PLATFORM=offscreen.");
        return 0;
    }
    const std::string path = bench::Option(argc, argv, "--sqlite-path");
    const long rows = std::stol(bench::Option(argc, argv, "--rows", "0"));
    const int runs = std::stoi(bench::Option(argc, argv, "--runs", rows >= 100000 ? "15" : "31"));
    try {
        pf::KeepFreedMemory(pf::kClientKeptFreedBytes);  // as dgx-host does
        QApplication app(argc, argv);
        bench::ScreenDatasets datasets;
        {
            appserver::RdmDevolucao module([&] { return appserver::OpenSqlite({path, false, true}); });
            const pf::wire::Response r = module.Call(pf::wire::CallRequest{"GetCliePesq", {}});
            datasets.clients->SetData(pf::CheckResultServ(r.result, true, 0));
        }
        if (datasets.clients->RecordCount() != rows) throw std::runtime_error("unexpected number of clients");

        // The plain rows and codes, made before any timing.
        PlainModel plain;
        std::vector<std::string> codes;
        pf::TField& number = datasets.clients->FieldByName("NRINSJURCLIE");
        pf::TField& name = datasets.clients->FieldByName("NMCLIENTE");
        pf::TField& code = datasets.clients->FieldByName("CDCLIENTE");
        plain.headers = {QString(), pf::toQString(number.DisplayLabel()), pf::toQString(name.DisplayLabel())};
        for (datasets.clients->First(); !datasets.clients->Eof(); datasets.clients->Next()) {
            plain.rows.push_back({pf::toQString(number.DisplayText()), pf::toQString(name.AsString())});
            codes.push_back(code.AsString());
        }
        datasets.clients->First();

        bench::Clock::time_point markStart;
        pf::ListPickDialog* shown = nullptr;
        std::optional<ViewShape> dialogShape;
        std::optional<ViewSetup> dialogSetup;
        std::optional<DialogWidgets> dialogWidgets;
        bench::PaintProbe probe([&] {
            shown = dynamic_cast<pf::ListPickDialog*>(QApplication::activeModalWidget());
            if (!shown) return;
            if (!dialogSetup)
                if (auto* view = shown->findChild<QTableView*>()) {
                    dialogShape = shapeOf(*view);
                    dialogSetup = setupOf(*view);
                    dialogWidgets = widgetsOf(*shown);
                }
            markStart = bench::Clock::now();
            buttonNamed(shown, QString::fromUtf8("Marcar &todos"))->click();
            shown->OkButton()->click();
        });
        std::vector<double> opened, marked;
        std::string codeList;
        const auto ours = [&] {
            codeList.clear();
            probe.Arm();
            const auto start = bench::Clock::now();
            pf::PesquisaLista(datasets.clientSource, "CDCLIENTE", pf::cp("Clientes"), false, codeList);
            const auto end = bench::Clock::now();
            if (!probe.Done() || !shown) throw std::runtime_error("the list was never painted");
            if (!dialogShape) throw std::runtime_error("the list dialog has no table view");
            opened.push_back(std::chrono::duration<double, std::milli>(probe.Painted() - start).count());
            marked.push_back(std::chrono::duration<double, std::milli>(end - markStart).count());
            return opened.back();
        };
        std::vector<double> plainOpened, plainMarked, floorOpened;
        const auto baseline = [&] {
            QEventLoop loop;
            bench::PaintProbe plainProbe([&] { loop.quit(); });
            plainProbe.Arm();
            const auto start = bench::Clock::now();
            auto view = configuredView(plain, *dialogShape);
            view->show();
            loop.exec();
            plainOpened.push_back(std::chrono::duration<double, std::milli>(plainProbe.Painted() - start).count());
            if (!dialogSetup || setupOf(*view) != *dialogSetup)
                throw std::runtime_error("the baseline's view is not set up as the dialog's view");
            view.reset();
            {
                QEventLoop floorLoop;
                bench::PaintProbe floorProbe([&] { floorLoop.quit(); });
                floorProbe.Arm();
                const auto floorStart = bench::Clock::now();
                auto dialog = bareDialog(*dialogWidgets, configuredView(plain, *dialogShape));
                dialog->show();
                floorLoop.exec();
                floorOpened.push_back(std::chrono::duration<double, std::milli>(floorProbe.Painted() - floorStart).count());
                if (setupOf(*dialog->findChild<QTableView*>()) != *dialogSetup)
                    throw std::runtime_error("the floor's bare dialog lays out its view otherwise than the list dialog");
            }
            const auto loopStart = bench::Clock::now();
            const std::string list = pf::FormatCodeList(codes);  // one plain loop over the codes
            plainMarked.push_back(bench::MsSince(loopStart));
            if (list != codeList) throw std::runtime_error("the dialog formed another code list");
            return plainOpened.back();
        };
        bench::Alternate(1, ours, baseline);  // warm-up: fonts, styles, first allocations
        opened.clear(), marked.clear(), plainOpened.clear(), plainMarked.clear(), floorOpened.clear();
        bench::Alternate(runs, ours, baseline);
        bench::Report({"client list dialog open until first paint", rows, bench::Median(opened), bench::Median(plainOpened), "ms",
                       bench::Goal::AtMost, 1.2, bench::JudgedAt(rows)});
        bench::Figure floor{"floor: a bare dialog with the list dialog's widgets", rows, bench::Median(floorOpened),
                            bench::Median(plainOpened), "ms"};
        floor.floor = true;
        bench::Report(floor);
        bench::Report({"mark all rows and confirm (code list formed)", rows, bench::Median(marked), bench::Median(plainMarked),
                       "ms", bench::Goal::AtMost, 4.0, bench::JudgedAt(rows)});

        // Filter keystrokes: the time from the filter's new text until the rows are painted.
        const std::array<QString, 3> typed = {QStringLiteral("s"), QStringLiteral("si"), QStringLiteral("sil")};
        std::vector<double> firstKey, laterKey, plainFirstKey, plainLaterKey;
        std::vector<int> shownRows, plainShownRows;
        const auto typeInto = [&](auto&& setText, std::vector<double>& first, std::vector<double>& later) {
            QEventLoop loop;
            bench::PaintProbe keyProbe([&] { loop.quit(); });
            for (std::size_t k = 0; k < typed.size(); ++k) {
                keyProbe.Arm();
                const auto start = bench::Clock::now();
                setText(typed[k]);
                loop.exec();
                const double ms = std::chrono::duration<double, std::milli>(keyProbe.Painted() - start).count();
                (k == 0 ? first : later).push_back(ms);
            }
        };
        const auto waitForPaint = [] {
            QEventLoop loop;
            bench::PaintProbe paint([&] { loop.quit(); });
            paint.Arm();
            loop.exec();
        };
        const auto oursFilter = [&] {
            pf::DatasetListSource source(*datasets.clients, "CDCLIENTE");
            pf::ListPickDialog dialog(source, pf::ListPickDialog::Mode::Multiple, QString::fromUtf8("Clientes"));
            dialog.show();
            waitForPaint();
            typeInto([&](const QString& text) { dialog.FilterBox()->setText(text); }, firstKey, laterKey);
            shownRows.push_back(dialog.View()->model()->rowCount());
            return firstKey.back();
        };
        const auto baselineFilter = [&] {
            pf::DatasetListSource source(*datasets.clients, "CDCLIENTE");
            pf::ListPickModel model(source, true);
            FixedStringProxy proxy;
            proxy.setSourceModel(&model);
            auto view = configuredView(proxy, *dialogShape);
            view->show();
            waitForPaint();
            typeInto([&](const QString& text) { proxy.SetNeedle(text); }, plainFirstKey, plainLaterKey);
            plainShownRows.push_back(proxy.rowCount());
            return plainFirstKey.back();
        };
        bench::Alternate(1, oursFilter, baselineFilter);
        firstKey.clear(), laterKey.clear(), plainFirstKey.clear(), plainLaterKey.clear();
        bench::Alternate(std::max(5, runs / 2), oursFilter, baselineFilter);
        // The dialog also finds a name by its accents ignored and numbers by their digits, so it
        // may show more rows; never fewer.
        if (shownRows.back() < plainShownRows.back()) throw std::runtime_error("the dialog's filter showed fewer rows");
        bench::Report({"filter keystroke, first (texts made)", rows, bench::Median(firstKey), bench::Median(plainFirstKey), "ms",
                       bench::Goal::AtMost, 1.2, bench::JudgedAt(rows)});
        bench::Report({"filter keystroke, later ones", rows, bench::Median(laterKey), bench::Median(plainLaterKey), "ms",
                       bench::Goal::AtMost, 1.2, bench::JudgedAt(rows)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_list_dialog: %s\n", e.what());
        return 1;
    }
    return 0;
}

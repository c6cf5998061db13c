/*
 * Builds a modal picker over a list source, in which the user chooses one row or marks several.
 * The table starts directly on model_; the first filter text, sort or marked-only view puts the
 * proxy between them, and it stays there until the dialog goes. From then on a view row and a
 * source row can differ, so indexes pass through SourceRowOf before they reach the model, and
 * marks and chosen_ are kept by source row. Each change of the filter then repairs the current row
 * and the count, in that order.
 */
#include "utils/ListPickDialog.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/WindowPlacement.h"
#include "utils/SearchText.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pf {
namespace {

// One hook serves every dialog of the process. Being a local static, it is made at first use, and
// an empty function set as hook switches it off, since exec tests it before use.
std::function<void(ListPickDialog&)>& shownHook()
{
    static std::function<void(ListPickDialog&)> hook;
    return hook;
}

QString u8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

void ListPickDialog::SetShownHook(std::function<void(ListPickDialog&)> hook) { shownHook() = std::move(hook); }

ListPickDialog::ListPickDialog(ListSource& source, Mode mode, const QString& title, QWidget* parent)
    : QDialog(parent), mode_(mode), model_(source, mode == Mode::Multiple, this)
{
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(u8("&Filtrar:"), this);
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(FilterPlaceholder(source));
    filter_->setToolTip(u8("Mostra as linhas que contêm o texto em qualquer coluna ou no código, mesmo quando o "
                           "código não aparece; números com ou sem pontos, traços e barras. Maiúsculas e "
                           "acentos não contam."));
    filter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filter_);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_, 1);
    column->addLayout(filterRow);

    view_ = new QTableView(this);
    view_->setAccessibleName(title);
    // Rows of one height, known without asking each row: the view stays quick on long lists.
    // Set before the model comes, when the header has no rows yet to resize one by one.
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    // The rows go straight to the view until they are filtered or sorted: the filter's
    // mapping of every row is made only then, not before the first paint.
    view_->setModel(&model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    view_->horizontalHeader()->setStretchLastSection(true);
    // No column is marked as sorted before sorting is enabled: setSortingEnabled sorts at once by
    // the marked column, which would reorder the source's rows before the user asked for it.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    // Lets eventFilter see the table's keys before the table does, for marking with Space.
    view_->installEventFilter(this);
    SetColumnWidths(source);
    column->addWidget(view_, 1);

    if (mode_ == Mode::Multiple) {
        auto* marks = new QHBoxLayout;
        auto* all = new QPushButton(u8("Marcar &todos"), this);
        auto* none = new QPushButton(u8("&Desmarcar todos"), this);
        auto* invert = new QPushButton(u8("&Inverter"), this);
        auto* paste = new QPushButton(u8("&Colar códigos"), this);
        paste->setToolTip(u8("Marca os códigos ou números de inscrição copiados (de uma coluna de planilha, por "
                             "exemplo): separados por linha, tabulação, ponto e vírgula, vírgula ou espaço; "
                             "códigos sem os zeros à esquerda e números com ou sem máscara"));
        for (QPushButton* b : {all, none, invert, paste}) {
            // In a dialog a push button is auto-default unless told otherwise, and Enter could
            // then press one of these in place of OK.
            b->setAutoDefault(false);
            marks->addWidget(b);
        }
        onlyMarked_ = new QCheckBox(u8("Só &marcados"), this);
        onlyMarked_->setToolTip(u8("Mostra só as linhas marcadas"));
        marks->addWidget(onlyMarked_);
        marks->addStretch(1);
        count_ = new QLabel(this);
        marks->addWidget(count_);
        column->addLayout(marks);
        QObject::connect(all, &QPushButton::clicked, this, [this] { MarkShown(); });
        QObject::connect(none, &QPushButton::clicked, this, [this] { UnmarkShown(); });
        QObject::connect(invert, &QPushButton::clicked, this, [this] { InvertShown(); });
        QObject::connect(paste, &QPushButton::clicked, this, [this] { PasteFromClipboard(); });
        QObject::connect(onlyMarked_, &QCheckBox::toggled, this, [this](bool on) {
            // Only switching on needs the proxy in the view. Switching off leaves it there and
            // just lifts the condition.
            if (on) UseFilter();
            filter().SetOnlyMarked(on);
            KeepACurrentRow();
            UpdateCount();
        });
        // The shortcut works only while the table itself has the focus, so Ctrl+V in the filter
        // field still pastes text there.
        auto* pasteKey = new QShortcut(QKeySequence::Paste, view_, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(pasteKey, &QShortcut::activated, this, [this] { PasteFromClipboard(); });
        QObject::connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            // A double click on the check box itself has toggled it already.
            if (index.column() == 0) return;
            const int row = SourceRowOf(index);
            model_.SetMarked(row, !model_.Marked(row));
        });
        model_.onMarksChanged = [this] { UpdateCount(); };
    } else {
        // Platforms differ in whether a double click also activates; both choose.
        QObject::connect(view_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { Choose(index); });
        QObject::connect(view_, &QAbstractItemView::doubleClicked, this,
                         [this](const QModelIndex& index) { Choose(index); });
    }
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    status_->hide();
    column->addWidget(status_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(u8("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(u8("Cancelar"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // With several marks allowed, OK just closes, as the marks are already in the model. In
        // the other mode it needs a current row: with none, Choose returns and the dialog stays
        // open.
        if (mode_ == Mode::Multiple) accept();
        else Choose(view_->currentIndex());
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    QObject::connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The needle first: a filter the view takes over is then made once, already filtered.
        filter().SetNeedle(text);
        // Blank text alone does not bring the proxy in. Clearing the field later does not take it
        // out either; the empty needle is simply set on it.
        if (!text.trimmed().isEmpty()) UseFilter();
        KeepACurrentRow();
        UpdateCount();
    });

    // A header click sorts through the filter, which takes the view over from then on.
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                     [this](int column, Qt::SortOrder order) {
                         // Handles only the first sort: once the proxy is in the view, the table's
                         // own sorting drives it. Column -1 means that no column is marked. Before
                         // the proxy is made, proxy_.get() is null and never equals the view's
                         // model.
                         if (column < 0 || view_->model() == proxy_.get()) return;
                         UseFilter();
                         proxy_->sort(column, order);
                     });

    if (model_.rowCount() > 0) view_->setCurrentIndex(model_.index(0, model_.FirstTextColumn()));
    UpdateCount();
    int width = 0;
    for (int c = 0; c < model_.columnCount(); ++c) width += view_->columnWidth(c);
    // The columns' total plus 60 pixels, held between 360 and 900: columns of 250 give 310 and so
    // 360, columns of 1000 give 900.
    resize(std::clamp(width + 60, 360, 900), 420);
}

// Gives the first row shown the current place when a filter has taken the current one away, so
// that OK still has a row to choose. With no row shown there is nothing to set, and CurrentRow
// gives -1.
void ListPickDialog::KeepACurrentRow()
{
    QAbstractItemModel* shown = view_->model();
    if (!view_->currentIndex().isValid() && shown->rowCount() > 0) view_->setCurrentIndex(shown->index(0, 0));
}

QString ListPickDialog::FilterPlaceholder(ListSource& source) const
{
    // Names what the filter looks at: the code, shown or not, and every column shown.
    const QString code = u8("Código");
    // The code opens the list, so takeLast below has an entry even when the source has no columns.
    // A column headed "código" in whatever case is not named again: Código, Nome and Cidade give
    // "Código, Nome ou Cidade".
    QStringList parts{code};
    for (int c = 0; c < source.ColumnCount(); ++c) {
        const QString header = source.Header(c).trimmed();
        if (!header.isEmpty() && header.compare(code, Qt::CaseInsensitive) != 0) parts << header;
    }
    const QString last = parts.takeLast();
    const QString listed = parts.isEmpty() ? last : parts.join(u8(", ")) + u8(" ou ") + last;
    return u8("parte de: ") + listed + u8(" (números com ou sem máscara)");
}

void ListPickDialog::SetColumnWidths(ListSource& source)
{
    const int charWidth = view_->fontMetrics().averageCharWidth();
    if (model_.WithMarks()) view_->setColumnWidth(0, charWidth * 3 + 16);
    for (int c = 0; c < source.ColumnCount(); ++c) {
        // A width of zero or less counts as one character, so no column vanishes. Source column 0
        // is view column FirstTextColumn(), past the marks where there are any.
        const int chars = std::max(source.WidthChars(c), 1);
        view_->setColumnWidth(c + model_.FirstTextColumn(), chars * charWidth + 12);
    }
}

// The current row as a source row, whatever the sorting or filter; -1 when there is none.
int ListPickDialog::CurrentRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? SourceRowOf(current) : -1;
}

void ListPickDialog::SetCurrentRow(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= model_.rowCount()) return;
    QModelIndex index = model_.index(sourceRow, model_.FirstTextColumn());
    // A row hidden by the filter maps to an invalid index, and the current row then stays as it
    // was.
    if (view_->model() == proxy_.get()) index = proxy_->mapFromSource(index);
    if (index.isValid()) {
        view_->setCurrentIndex(index);
        view_->scrollTo(index);
    }
}

void ListPickDialog::Choose(const QModelIndex& proxyIndex)
{
    if (!proxyIndex.isValid()) return;
    // Stored before accept, so that the choice is in place when exec returns.
    chosen_ = SourceRowOf(proxyIndex);
    accept();
}

void ListPickDialog::ToggleCurrent()
{
    const int row = CurrentRow();
    if (row >= 0) model_.SetMarked(row, !model_.Marked(row));
}

int ListPickDialog::SourceRowOf(const QModelIndex& viewIndex) const
{
    // The index's own model decides, not the view's: mapToSource takes only indexes of its proxy,
    // and an index of model_ already carries the source row.
    return proxy_ && viewIndex.model() == proxy_.get() ? proxy_->mapToSource(viewIndex).row() : viewIndex.row();
}

// Switches the view from model_ to the proxy, once; later calls return at once. What the view
// would lose is read before setModel and put back after it.
void ListPickDialog::UseFilter()
{
    if (view_->model() == proxy_.get()) return;
    // The view starts anew on another model: its widths, sort mark and current row go with it.
    std::vector<int> widths;
    for (int c = 0; c < model_.columnCount(); ++c) widths.push_back(view_->columnWidth(c));
    QHeaderView* header = view_->horizontalHeader();
    const int sortColumn = header->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    // Taken as a source row while the old model is still in the view, since neither the index nor
    // its view row holds good after the switch.
    const int current = CurrentRow();
    const int currentColumn = view_->currentIndex().isValid() ? view_->currentIndex().column() : model_.FirstTextColumn();
    filter().Attach();
    view_->setModel(proxy_.get());
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) view_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    header->setSortIndicator(sortColumn, sortOrder);
    if (current >= 0) {
        const QModelIndex index = proxy_->mapFromSource(model_.index(current, currentColumn));
        // If the filter hides the former row, nothing is set here; the filter field and the
        // marked-only box call KeepACurrentRow next.
        if (index.isValid()) view_->setCurrentIndex(index);
    }
}

// Made on first need. Making it does not put it in the view: only UseFilter does, so a needle can
// be set beforehand.
ListFilterProxy& ListPickDialog::filter()
{
    if (!proxy_) proxy_ = std::make_unique<ListFilterProxy>(model_);
    return *proxy_;
}

// These three ask the filter for the rows even while the view is still on model_, making it if
// need be.
void ListPickDialog::MarkShown() { model_.SetMarks(filter().ShownRows(), true); }
void ListPickDialog::UnmarkShown() { model_.SetMarks(filter().ShownRows(), false); }
void ListPickDialog::InvertShown() { model_.Invert(filter().ShownRows()); }

void ListPickDialog::PasteCodes(const std::string& text)
{
    const std::vector<std::string> codes = SplitPastedCodes(text);
    if (codes.empty()) {
        status_->setText(u8("A área de transferência não tem códigos para marcar."));
        status_->show();
        return;
    }
    // What comes back are the codes that matched no row, and the number marked is the difference:
    // 12 codes with 11 missing read "1 de 12".
    const std::vector<std::string> missing = model_.MarkPastedCodes(codes);
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    QString message = locale.toString(static_cast<qulonglong>(codes.size() - missing.size())) + u8(" de ") +
                      locale.toString(static_cast<qulonglong>(codes.size())) + u8(" códigos colados foram marcados.");
    if (!missing.empty()) {
        QStringList names;
        // At most ten missing codes are named, so that a long paste does not swell the dialog. Ten
        // are listed whole; with eleven, the last gives way to "...".
        for (std::size_t i = 0; i < missing.size() && i < 10; ++i) names << toQString(missing[i]);
        if (missing.size() > 10) names << u8("...");
        message += u8(" Não estão na lista: ") + names.join(u8(", ")) + u8(".");
    }
    status_->setText(message);
    status_->show();
}

void ListPickDialog::PasteFromClipboard()
{
    PasteCodes(fromQStringLossy(QGuiApplication::clipboard()->text()));
}

void ListPickDialog::UpdateCount()
{
    // The label exists only where rows can be marked, but the filter field calls this in both
    // modes.
    if (!count_) return;
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    QString text = locale.toString(model_.MarkedCount()) + u8(" de ") + locale.toString(model_.rowCount()) +
                   u8(" marcados");
    // The rows shown are worth saying only when the filter hides some.
    const int shown = view_->model()->rowCount();
    // Marks are counted over the whole list, not just the rows shown: 3 marks in 40 rows with one
    // shown read "3 de 40 marcados · 1 mostrado".
    if (shown < model_.rowCount()) text += u8(" · ") + locale.toString(shown) + (shown == 1 ? u8(" mostrado") : u8(" mostrados"));
    count_->setText(text);
}

bool ListPickDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress && mode_ == Mode::Multiple) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            ToggleCurrent();
            // Ends the key here: passed on, the table would act on Space as well and could toggle
            // the check box back. Space with a modifier still goes to the table.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ListPickDialog::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, as when a minimised window returns; the
    // place the user gave the window is then left alone.
    if (!event->spontaneous()) KeepOnScreen(*this);
    QDialog::showEvent(event);
}

int ListPickDialog::exec()
{
    if (shownHook()) {
        // Queued before QDialog::exec blocks, the call runs once the dialog's own event loop
        // turns. With this as its context, it is dropped if the dialog goes first.
        QTimer::singleShot(0, this, [this] {
            // The hook is the test's: its failures must not cross into Qt's event loop.
            Dispatch([this] { shownHook()(*this); });
            // A hook that leaves the dialog open would keep exec waiting for a user, so the dialog
            // is cancelled.
            if (isVisible()) reject();
        });
    }
    return QDialog::exec();
}

}  // namespace pf

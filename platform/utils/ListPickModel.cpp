/*
 * Serves the rows of a ListSource to Qt views as a table, with optional check marks, and filters
 * and sorts that table through a proxy. Row texts are read from the source on first use and kept,
 * and the filter's folded texts are built from those kept texts. Marks are changed in the model,
 * which keeps their count and then notifies views and onMarksChanged. Codes given as text are
 * turned into rows and marked in one batch. The proxy holds the needle and the marked-only switch,
 * and it has to be attached to the model before it filters anything.
 */
#include "utils/ListPickModel.h"

#include "core/CodeList.h"
#include "core/Cp1252.h"
#include "utils/SearchText.h"

#include <QCollator>

#include <set>
#include <unordered_map>

namespace pf {

// The row and column counts are read once here and size the arrays, so the source must keep the
// same shape while the model lives. Blocks are rounded up: 257 rows give (257 + 255) / 256 = 2
// blocks.
ListPickModel::ListPickModel(ListSource& source, bool withMarks, QObject* parent)
    : QAbstractTableModel(parent),
      source_(source),
      withMarks_(withMarks),
      rows_(source.RowCount()),
      columns_(source.ColumnCount()),
      marks_(static_cast<std::size_t>(rows_), 0),
      textBlocks_(static_cast<std::size_t>((rows_ + kBlockRows - 1) / kBlockRows))
{
}

int ListPickModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ListPickModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_ + FirstTextColumn();
}

// Finds a row by block and offset: row 300 is entry 44 of block 1. Neither textBlocks_ nor a block
// is resized later, so the returned reference stays good while other rows load.
std::vector<QString>& ListPickModel::loadRow(int row) const
{
    auto& block = textBlocks_[static_cast<std::size_t>(row / kBlockRows)];
    if (!block) block = std::make_unique<std::vector<QString>[]>(kBlockRows);
    auto& texts = block[row % kBlockRows];
    // An empty vector means the row is not loaded yet. A source without columns would look
    // unloaded for ever, hence the second test.
    if (!texts.empty() || columns_ == 0) return texts;
    texts.reserve(columns_);
    for (int c = 0; c < columns_; ++c) texts.push_back(source_.Text(row, c));
    return texts;
}

const QString& ListPickModel::CellText(int row, int sourceColumn) const { return loadRow(row)[sourceColumn]; }

namespace {

// Whether a cell shows the key as it is (Windows-1252), without converting the key for each row.
bool ShowsKey(const QString& text, std::string_view key)
{
    // Windows-1252 has one byte per character, so differing lengths settle it at once.
    if (text.size() != static_cast<qsizetype>(key.size())) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto byte = static_cast<unsigned char>(key[i]);
        // Bytes below 0x80 equal their UTF-16 unit and compare directly; from 0x80 on the two can
        // differ, so the whole key is converted.
        if (byte >= 0x80) return text == toQString(key);
        if (text[static_cast<qsizetype>(i)].unicode() != byte) return false;
    }
    return true;
}

}  // namespace

QStringView ListPickModel::FoldedRow(int row) const
{
    if (foldedAt_.empty()) foldedAt_.assign(static_cast<std::size_t>(rows_), {-1, 0});
    auto& [at, length] = foldedAt_[static_cast<std::size_t>(row)];
    if (at < 0) {
        constexpr char16_t kCellEnd = u'\x1f';  // a needle never spans two cells
        const std::vector<QString>& texts = loadRow(row);
        const std::string_view key = source_.Key(row);
        std::u16string& all = foldedTexts_;
        const std::size_t start = all.size();
        // An empty key counts as shown, so that nothing is added for it.
        bool keyShown = key.empty();
        for (const QString& t : texts) {
            AppendFoldedForSearch(all, t);
            all += kCellEnd;
            keyShown = keyShown || ShowsKey(t, key);
            // A number shown with its mask is also found by its bare digits.
            const QString digits = DigitsOfNumber(t);
            // "570.703.386-60" has 14 characters and 11 digits, so its digits are added as well;
            // "1962" is all digits and already there.
            if (!digits.isEmpty() && digits.size() != t.size()) {
                all.append(reinterpret_cast<const char16_t*>(digits.utf16()), static_cast<std::size_t>(digits.size()));
                all += kCellEnd;
            }
        }
        if (!keyShown) {
            AppendFoldedForSearch(all, key);
            all += kCellEnd;
        }
        // The place is kept as an offset because foldedTexts_ may move when it grows; a stored
        // pointer would dangle after a later row is folded.
        at = static_cast<qsizetype>(start);
        length = static_cast<qsizetype>(all.size() - start);
    }
    return QStringView(foldedTexts_.data() + at, length);
}

QVariant ListPickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row();
    if (withMarks_ && index.column() == 0) {
        if (role == Qt::CheckStateRole) return marks_[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return CellText(row, SourceColumn(index.column()));
    return {};
}

QVariant ListPickModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (withMarks_ && section == 0) return QString();
    return source_.Header(SourceColumn(section));
}

Qt::ItemFlags ListPickModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (withMarks_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ListPickModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!withMarks_ || index.column() != 0 || role != Qt::CheckStateRole) return false;
    // Any value other than Checked, a partial check included, clears the mark.
    SetMarked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void ListPickModel::marksChanged(int firstRow, int lastRow)
{
    // Callers start with first = rows_ and last = -1, so a batch that touched no row ends here
    // without a notice.
    if (firstRow > lastRow) return;
    emit dataChanged(index(firstRow, 0), index(lastRow, 0), {Qt::CheckStateRole});
    if (onMarksChanged) onMarksChanged();
}

void ListPickModel::SetMarked(int row, bool marked)
{
    // Returning on an unchanged mark keeps markedCount_ equal to the number of set marks.
    if ((marks_[row] != 0) == marked) return;
    marks_[row] = marked;
    markedCount_ += marked ? 1 : -1;
    marksChanged(row, row);
}

// A row listed twice is counted once, since the second pass finds it already set. The notice
// covers the span between the outermost changed rows: changing 3 and 90 reports 3 to 90.
void ListPickModel::SetMarks(const std::vector<int>& rows, bool marked)
{
    int first = rows_, last = -1;
    for (int r : rows) {
        if ((marks_[r] != 0) == marked) continue;
        marks_[r] = marked;
        markedCount_ += marked ? 1 : -1;
        first = std::min(first, r);
        last = std::max(last, r);
    }
    marksChanged(first, last);
}

// Rows must be distinct here: a row listed twice is flipped back to where it was.
void ListPickModel::Invert(const std::vector<int>& rows)
{
    int first = rows_, last = -1;
    for (int r : rows) {
        marks_[r] = !marks_[r];
        markedCount_ += marks_[r] ? 1 : -1;
        first = std::min(first, r);
        last = std::max(last, r);
    }
    marksChanged(first, last);
}

std::string ListPickModel::MarkedCodeList() const
{
    std::string list;
    for (int r = 0; r < rows_; ++r)
        if (marks_[r]) AppendToCodeList(list, source_.Key(r));
    return list;
}

void ListPickModel::loadKeys()
{
    if (keysLoaded_) return;
    keys_.reserve(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r) keys_.emplace_back(source_.Key(r));
    keysLoaded_ = true;
}

// Reads every cell of the list, so the first call loads all rows. A row showing two numbers is
// entered under both.
const std::unordered_multimap<std::string, int>& ListPickModel::rowsOfNumber()
{
    if (numbersLoaded_) return rowsOfNumber_;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            std::string digits = DigitsOfNumber(fromQStringLossy(CellText(r, c)));
            if (!digits.empty()) rowsOfNumber_.emplace(std::move(digits), r);
        }
    numbersLoaded_ = true;
    return rowsOfNumber_;
}

// Tries up to three matches for each code, going on to a looser one only when the stricter found
// nothing. A code without a row is reported as often as it was given.
std::vector<std::string> ListPickModel::markMatching(const std::vector<std::string>& codes, bool asUserGives)
{
    std::vector<std::string> missing;
    if (codes.empty()) return missing;
    loadKeys();
    // Keys may repeat, and a code then marks all rows that share its key.
    std::unordered_multimap<std::string, int> rowsOfKey;
    std::set<std::size_t> keyWidths;
    for (int r = 0; r < rows_; ++r) {
        rowsOfKey.emplace(keys_[r], r);
        keyWidths.insert(keys_[r].size());
    }
    std::vector<int> rows;
    for (const std::string& code : codes) {
        bool found = false;
        auto mark = [&](const std::string& key) {
            auto [from, to] = rowsOfKey.equal_range(key);
            for (auto it = from; it != to; ++it) rows.push_back(it->second);
            found = found || from != to;
        };
        mark(code);
        // Every greater key width is tried, even after one has matched: with keys 4 and 8 long,
        // "62" marks the rows of both "0062" and "00000062".
        if (!found && asUserGives)
            for (std::size_t width : keyWidths)
                if (width > code.size()) mark(std::string(width - code.size(), '0') + code);
        if (!found && asUserGives) {
            const std::string digits = DigitsOfNumber(code);
            if (!digits.empty()) {
                auto [from, to] = rowsOfNumber().equal_range(digits);
                for (auto it = from; it != to; ++it) rows.push_back(it->second);
                found = from != to;
            }
        }
        if (!found) missing.push_back(code);
    }
    // Marking after the loop gives one notice for the whole batch, and rows collected twice do no
    // harm.
    SetMarks(rows, true);
    return missing;
}

std::vector<std::string> ListPickModel::MarkKeys(const std::vector<std::string>& codes)
{
    return markMatching(codes, false);
}

std::vector<std::string> ListPickModel::MarkPastedCodes(const std::vector<std::string>& codes)
{
    return markMatching(codes, true);
}

ListFilterProxy::ListFilterProxy(ListPickModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model)
{
}

void ListFilterProxy::Attach()
{
    // Setting the same source again would rebuild the proxy, so repeated calls do nothing.
    if (sourceModel() != &model_) setSourceModel(&model_);
}

void ListFilterProxy::SetOnlyMarked(bool onlyMarked)
{
    if (onlyMarked == onlyMarked_) return;
    onlyMarked_ = onlyMarked;
    refilter();
}

void ListFilterProxy::SetNeedle(const QString& text)
{
    const QString folded = FoldForSearch(text.trimmed());
    if (folded == needle_) return;
    needle_ = folded;
    refilter();
}

void ListFilterProxy::refilter()
{
    // A changed filter told to the view row range by row range costs its row header a pass over
    // every row for each range: seconds when a first letter leaves half of 100,000 rows
    // scattered. Told as a new layout, it costs the view one pass, and the current row and the
    // marks' rows are kept where they are still shown.
    invalidate();
}

// The shortcut reads the model itself and so works before Attach; past it, the rows come from the
// proxy's own mapping.
std::vector<int> ListFilterProxy::ShownRows() const
{
    std::vector<int> rows;
    // Unfiltered and unsorted, the list shows the source rows as they are: no mapping to make
    // or to ask.
    if (needle_.isEmpty() && !onlyMarked_ && sortColumn() < 0) {
        rows.resize(static_cast<std::size_t>(model_.rowCount()));
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<int>(r);
        return rows;
    }
    const int n = rowCount();
    rows.resize(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) rows[static_cast<std::size_t>(r)] = mapToSource(index(r, 0)).row();
    return rows;
}

bool ListFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The mark is tested first because it is cheap: unmarked rows are then neither loaded nor
    // folded.
    if (onlyMarked_ && !model_.Marked(sourceRow)) return false;
    return needle_.isEmpty() || model_.FoldedRow(sourceRow).contains(needle_);
}

bool ListFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Ascending order puts unmarked rows before marked ones.
    if (model_.WithMarks() && left.column() == 0) return model_.Marked(left.row()) < model_.Marked(right.row());
    const int column = model_.SourceColumn(left.column());
    const QString& a = model_.CellText(left.row(), column);
    const QString& b = model_.CellText(right.row(), column);
    // Built once and shared by all comparisons. Numeric mode puts "Item 9" before "Item 10", and
    // texts differing only in case rank as equal.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator.compare(a, b) < 0;
}

}  // namespace pf

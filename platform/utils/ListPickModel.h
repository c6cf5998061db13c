#pragma once
#include "core/Api.h"
#include "utils/ListSource.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pf {

// A table over a ListSource, without a widget per row: texts are asked when a row is first
// shown, sorted or filtered and then kept, so that a text handler runs once per row. With marks,
// column 0 is the check column and the marks live in one byte per row.
class PF_API ListPickModel : public QAbstractTableModel {
public:
    ListPickModel(ListSource& source, bool withMarks, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool WithMarks() const { return withMarks_; }
    // The first column that holds source texts (1 with the check column, else 0).
    int FirstTextColumn() const { return withMarks_ ? 1 : 0; }
    int SourceColumn(int column) const { return column - FirstTextColumn(); }

    const QString& CellText(int row, int sourceColumn) const;
    // What the filter searches in a row, folded: its visible texts, its key (hidden or not) and
    // the digits of the numbers it shows, so that a number is found with or without its mask.
    // Valid until another row is folded.
    QStringView FoldedRow(int row) const;

    bool Marked(int row) const { return marks_[row] != 0; }
    void SetMarked(int row, bool marked);
    // Sets the marks of the given rows in one go (one change notice).
    void SetMarks(const std::vector<int>& rows, bool marked);
    void Invert(const std::vector<int>& rows);
    int MarkedCount() const { return markedCount_; }
    // The code list of the marked rows' keys, in row order.
    std::string MarkedCodeList() const;
    // Marks every row whose key is one of codes; returns the codes no row has, in their order.
    std::vector<std::string> MarkKeys(const std::vector<std::string>& codes);
    // Marks the rows of codes as a user gives them (pasted, or on a command line): a code
    // matches a key as given; else the key it is once fitted to the keys' width with leading
    // zeros ("1962" finds "00001962"); else a number the row shows, compared by its digits with
    // or without its mask ("570.703.386-60" and "57070338660" find the same row). Returns the
    // codes no row has, in their order.
    std::vector<std::string> MarkPastedCodes(const std::vector<std::string>& codes);

    // Called whenever the marks change.
    std::function<void()> onMarksChanged;

private:
    std::vector<QString>& loadRow(int row) const;
    void loadKeys();
    std::vector<std::string> markMatching(const std::vector<std::string>& codes, bool asUserGives);
    // The rows that show a number, by its digits; made on the first paste that needs it.
    const std::unordered_multimap<std::string, int>& rowsOfNumber();
    void marksChanged(int firstRow, int lastRow);

    ListSource& source_;
    bool withMarks_;
    int rows_;
    int columns_;
    std::vector<char> marks_;
    int markedCount_ = 0;
    // The texts of a row, filled when the row is first asked for. Rows come in blocks made on
    // first use, so that opening a long list costs nothing per row until rows are shown; the
    // folded texts are made only once a filter asks for them.
    static constexpr int kBlockRows = 256;
    mutable std::vector<std::unique_ptr<std::vector<QString>[]>> textBlocks_;
    // The folded texts one after the other, in one block rather than one allocation per row;
    // each row's place and length in it, a place of -1 until the row is folded.
    mutable std::u16string foldedTexts_;
    mutable std::vector<std::pair<qsizetype, qsizetype>> foldedAt_;
    std::vector<std::string> keys_;
    bool keysLoaded_ = false;
    std::unordered_multimap<std::string, int> rowsOfNumber_;
    bool numbersLoaded_ = false;
};

// Filters rows by a contains-search on what FoldedRow holds, ignoring case and accents, and, on
// demand, to the marked rows only.
class PF_API ListFilterProxy : public QSortFilterProxyModel {
public:
    explicit ListFilterProxy(ListPickModel& model, QObject* parent = nullptr);
    // Starts following the model. Until then the proxy passes nothing and costs nothing: a
    // proxy that follows a model re-filters every row each time the marks change.
    void Attach();
    void SetNeedle(const QString& text);
    void SetOnlyMarked(bool onlyMarked);
    bool OnlyMarked() const { return onlyMarked_; }
    // The source rows the filter lets through, in the order shown.
    std::vector<int> ShownRows() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void refilter();

    ListPickModel& model_;
    QString needle_;
    bool onlyMarked_ = false;
};

}  // namespace pf

#pragma once
#include "core/Api.h"
#include "utils/ListPickModel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pf {

// The modal list of the search button and of PesquisaLista. Single choice: a double-click,
// Enter or OK takes the current row. Multiple choice: a check column, mark all, mark none and
// invert (of the rows the filter shows), a live count and pasting codes from the clipboard.
// Both have a filter box and columns sorted by a click on their header.
class PF_API ListPickDialog : public QDialog {
public:
    enum class Mode { Single, Multiple };

    ListPickDialog(ListSource& source, Mode mode, const QString& title, QWidget* parent = nullptr);

    ListPickModel& Model() { return model_; }
    // The filter over the rows, following them from the first time it is asked for.
    ListFilterProxy& Proxy()
    {
        ListFilterProxy& proxy = filter();
        proxy.Attach();
        return proxy;
    }
    QTableView* View() const { return view_; }
    QLineEdit* FilterBox() const { return filter_; }
    QLabel* CountLabel() const { return count_; }
    // "Só marcados": the list shows the marked rows only (multiple choice).
    QCheckBox* OnlyMarkedBox() const { return onlyMarked_; }
    QLabel* StatusLabel() const { return status_; }
    QPushButton* OkButton() const { return ok_; }

    // The source row of the current row of the list; -1 when there is none.
    int CurrentRow() const;
    // Makes a source row the current one, if the filter shows it.
    void SetCurrentRow(int sourceRow);
    // The source row chosen when the dialog was accepted in single mode; -1 otherwise.
    int ChosenRow() const { return chosen_; }

    void MarkShown();
    void UnmarkShown();
    void InvertShown();
    // Marks the rows the text lists (see SplitPastedCodes and ListPickModel::MarkPastedCodes)
    // and says in the status line how many were found and which were not.
    void PasteCodes(const std::string& cp1252Text);
    void PasteFromClipboard();

    // Runs on every dialog of this kind once it is shown modally, inside its event loop; tests
    // drive the dialog from there and close it.
    static void SetShownHook(std::function<void(ListPickDialog&)> hook);

    int exec() override;

protected:
    // Opens where the whole list can be reached (forms/WindowPlacement.h).
    void showEvent(QShowEvent* event) override;

private:
    // The filter, made when first needed: a list that is only looked at and marked never pays
    // for it.
    ListFilterProxy& filter();
    // The source row of an index of the view, whichever model the view shows.
    int SourceRowOf(const QModelIndex& viewIndex) const;
    // Puts the filter between the rows and the view, for filtering and sorting.
    void UseFilter();
    void UpdateCount();
    // After the filter changed: a current row again, if any row is shown.
    void KeepACurrentRow();
    QString FilterPlaceholder(ListSource& source) const;
    void Choose(const QModelIndex& proxyIndex);
    void ToggleCurrent();
    void SetColumnWidths(ListSource& source);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Mode mode_;
    ListPickModel model_;
    std::unique_ptr<ListFilterProxy> proxy_;
    QLineEdit* filter_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* count_ = nullptr;
    QCheckBox* onlyMarked_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    int chosen_ = -1;
};

}  // namespace pf

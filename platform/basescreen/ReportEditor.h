#pragma once
#include "core/Api.h"
#include "core/DataPacket.h"
#include "reportkit/ReportDefinition.h"
#include "reportkit/ReportPainter.h"

#include <QDialog>
#include <QPageLayout>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace pf {

class ReportDocument;
class ReportPageView;

// The report's definition editor: the title, which columns show, their order, titles and
// widths, the grouping and the sort, with the first page of the report as it would come out
// of the draft, over the rows fetched when the editor opened. Saving writes the user's file of
// the definition it opened with: a copy saved with "Salvar como" over itself, the report's
// definition as the user's own "<code>.json"; the installed definition is never written.
class PF_API ReportEditor : public QDialog {
public:
    ReportEditor(ReportDefinition definition, std::shared_ptr<const DataPacket> data, ReportHeader header,
                 const QPageLayout& page, QWidget* parent);
    ~ReportEditor() override;

    // The definition as the controls now make it.
    const ReportDefinition& Draft() const { return draft_; }
    // Writes the draft to SavePath() and closes; a failure is shown and the editor stays open.
    // Returns the path written, empty on failure.
    std::string Save();
    // Where Save writes.
    std::string SavePath() const;
    // Whether the user's edited definition is open and an installed one is there to go back to.
    bool CanRestoreInstalled() const { return !restorable_.empty(); }
    // After the user confirms, removes the user's edited definition, so that the installed one
    // is used again, and closes; a refusal or a failure (told) leaves everything as it was and
    // the editor open. Returns true when the edited definition was removed.
    bool RestoreInstalled();
    // The document of the live preview (first page laid out).
    const ReportDocument* PreviewDocument() const { return document_.get(); }
    // Moves the column at row by places: up when negative, down when positive.
    void MoveColumn(int row, int by);

private:
    void fillColumns();
    void readControls();
    void rebuildPreview();

    const ReportDefinition original_;
    ReportDefinition draft_;
    std::shared_ptr<const DataPacket> data_;
    ReportHeader header_;
    QPageLayout page_;
    std::unique_ptr<ReportDocument> document_;
    QLineEdit* title_;
    QTableWidget* columns_;
    std::vector<QCheckBox*> groups_;
    QComboBox* sort_;
    QCheckBox* descending_;
    ReportPageView* view_;
    std::string restorable_;  // the user's edited definition, when restoring can remove it
    bool filling_ = false;
};

}  // namespace pf

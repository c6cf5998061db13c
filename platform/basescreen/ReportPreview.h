#pragma once
#include "core/Api.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace pf {

class ReportDocument;
class ReportPageView;
class ReportProgress;

// The report's preview window: one page at a time at a zoom, page navigation, printing and
// export to PDF and to a spreadsheet. It opens once the first page is laid out and lays out the
// rest in steps while the user reads; "Parar" stops that, keeping the pages made so far. A
// print or an export runs behind the progress window (ReportOutput.h); a line beside the
// toolbar then tells how it ended ("PDF gravado em '...'.", "Exportação para PDF cancelada.");
// a failure is shown as an error and the preview stays open.
class PF_API ReportPreview : public QDialog {
public:
    ReportPreview(ReportDocument& document, QWidget* parent);

    ReportDocument& Document() const { return document_; }
    // The page shown, from 0.
    int Page() const;
    void ShowPage(int page);
    // Runs the layout left to the end at once (what the timer would do in steps).
    void FinishLayout();
    // The actions of the toolbar, for the toolbar and for tests.
    void Print();
    void ExportPdf();
    void ExportXlsx();
    void ExportCsv();
    // Offers "Salvar critérios..." in the toolbar: save writes the criteria of the report shown
    // to a file for a batch run and gives the line to tell, or empty when the user gave up.
    void OfferSaveCriteria(std::function<std::string()> save);
    void SaveCriteria();
    // What the line beside the toolbar says, Windows-1252.
    std::string Notice() const;

protected:
    // The fitting zooms follow the window's size.
    void resizeEvent(QResizeEvent* event) override;
    // Opens where the whole window can be reached (forms/WindowPlacement.h).
    void showEvent(QShowEvent* event) override;

private:
    // Runs a print or an export and tells how it ended.
    void run(const std::function<void()>& action);
    void tell(const std::string& text);
    // Asks for the file, writes it behind the progress window and tells where it went.
    void exportAs(const char* dialogTitle, const char* suffix,
                  const std::function<void(const std::string&, ReportProgress&)>& write, const char* written);
    std::string progressTitle() const;
    void layOutStep();
    void refresh();
    void applyZoom();

    ReportDocument& document_;
    ReportPageView* view_;
    QScrollArea* scroll_;
    QSpinBox* page_;
    QLabel* pages_;
    QComboBox* zoom_;
    QProgressBar* progress_;
    QPushButton* stop_;
    QLabel* notice_;
    QTimer* timer_;
    QToolButton* saveCriteria_;
    std::function<std::string()> saveCriteriaAction_;
};

}  // namespace pf

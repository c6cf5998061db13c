/*
 * Runs the preview dialog around a ReportDocument that it borrows and that must outlive it. A
 * timer lays out rows in steps between user events, and whether that timer is active is the
 * dialog's record of layout being under way: refresh shows the progress bar by it, and run pauses
 * and resumes it around an action. Navigation meets in ShowPage, zoom changes in applyZoom, and
 * printing, exporting and saving criteria in run, which turns cancels and errors into something
 * the user sees.
 */
#include "basescreen/ReportPreview.h"

#include "basescreen/ReportDialogs.h"
#include "basescreen/ReportOutput.h"
#include "basescreen/ReportPageView.h"
#include "basescreen/ReportPreviewKeys.h"
#include "basescreen/ReportProgress.h"
#include "basescreen/SessionPrinting.h"
#include "basescreen/TfrmDadosGerRel.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"
#include "forms/WindowPlacement.h"
#include "reportkit/ReportDocument.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pf {
namespace {

// Rows laid out between two looks at the user's input: a step takes a few milliseconds.
constexpr std::size_t kLayoutStep = 4000;

// The object name is more than a label: AttachPreviewKeys finds its buttons by it, so a renamed
// button must be renamed there too.
QToolButton* tool(QWidget* parent, const char* name, const std::string& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(toQString(text));
    b->setAutoRaise(true);
    return b;
}

}  // namespace

ReportPreview::ReportPreview(ReportDocument& document, QWidget* parent) : QDialog(parent), document_(document)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(toQString(cp("Visualizar: ") + document.Definition().code + " - " + document.Header().title));

    auto* bar = new QHBoxLayout;
    auto* first = tool(this, "btnFirst", cp("|<"));
    auto* prior = tool(this, "btnPrior", cp("<"));
    page_ = new QSpinBox(this);
    page_->setObjectName(QStringLiteral("spnPage"));
    // refresh raises the maximum as pages are laid out.
    page_->setRange(1, 1);
    pages_ = new QLabel(this);
    pages_->setObjectName(QStringLiteral("lblPages"));
    auto* next = tool(this, "btnNext", cp(">"));
    auto* last = tool(this, "btnLast", cp(">|"));
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("cmbZoom"));
    // The item data drives applyZoom and stepZoom: 0 fits the whole page, a negative value fits
    // the width, and a positive one is the factor itself, 0.75 for 75%. New fixed zooms must be
    // above zero.
    zoom_->addItem(toQString(cp("Página inteira")), 0.0);
    zoom_->addItem(toQString(cp("Largura da página")), -1.0);
    for (int z : {50, 75, 100, 125, 150, 200}) zoom_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Set before the signals are connected, so applyZoom does not run while the dialog is half
    // built.
    zoom_->setCurrentIndex(1);
    auto* print = tool(this, "btnPrint", cp("Imprimir"));
    auto* pdf = tool(this, "btnPdf", cp("PDF"));
    auto* xlsx = tool(this, "btnXlsx", cp("Planilha (XLSX)"));
    auto* csv = tool(this, "btnCsv", cp("CSV"));
    saveCriteria_ = tool(this, "btnSaveCriteria", cp("Salvar critérios..."));
    saveCriteria_->setToolTip(toQString(cp("Grava os critérios deste relatório num arquivo para dgx-host --criteria, "
                                           "que o grava sem abrir a tela (num agendamento)")));
    // Stays hidden until OfferSaveCriteria supplies an action.
    saveCriteria_->hide();
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("lblAviso"));
    notice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long path is cut, not the window widened
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prbLayout"));
    progress_->setFormat(toQString(cp("Paginando... %p%")));
    stop_ = new QPushButton(toQString(cp("Parar")), this);
    stop_->setObjectName(QStringLiteral("btnStop"));
    auto* close = new QPushButton(toQString(cp("Fechar")), this);
    close->setObjectName(QStringLiteral("btnClose"));
    for (QWidget* w : std::initializer_list<QWidget*>{first, prior, page_, pages_, next, last, zoom_, print, pdf, xlsx, csv,
                                                          saveCriteria_})
        bar->addWidget(w);
    bar->addSpacing(8);
    bar->addWidget(notice_, 1);
    bar->addWidget(progress_);
    bar->addWidget(stop_);
    bar->addWidget(close);

    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    view_ = new ReportPageView;
    view_->SetDocument(&document_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrPage"));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    resize(900, 760);

    connect(first, &QToolButton::clicked, this, [this] { ShowPage(0); });
    connect(prior, &QToolButton::clicked, this, [this] { ShowPage(Page() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { ShowPage(Page() + 1); });
    connect(last, &QToolButton::clicked, this, [this] { ShowPage(document_.PageCount() - 1); });
    // The spin box counts from 1 and ShowPage from 0.
    connect(page_, &QSpinBox::valueChanged, this, [this](int v) { ShowPage(v - 1); });
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    connect(print, &QToolButton::clicked, this, [this] { Print(); });
    connect(pdf, &QToolButton::clicked, this, [this] { ExportPdf(); });
    connect(xlsx, &QToolButton::clicked, this, [this] { ExportXlsx(); });
    connect(csv, &QToolButton::clicked, this, [this] { ExportCsv(); });
    connect(saveCriteria_, &QToolButton::clicked, this, [this] { SaveCriteria(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    timer_ = new QTimer(this);
    // With interval 0 the timer fires whenever the event loop has handled what was waiting, so
    // clicks and keys get their turn between two steps.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { layOutStep(); });
    // The bar is hidden by refresh, which must come after the stop because it asks whether the
    // timer is active.
    connect(stop_, &QPushButton::clicked, this, [this] {
        timer_->stop();
        refresh();
    });
    // Started before refresh, so that the progress bar and the stop button show from the
    // beginning.
    if (!document_.Done()) timer_->start();
    refresh();
    applyZoom();
    // Must stay last: it looks up the controls by object name and dereferences what it finds, so
    // they all have to exist by now.
    AttachPreviewKeys(*this);
}

int ReportPreview::Page() const { return view_->Page(); }

void ReportPreview::ShowPage(int page)
{
    // Callers may ask for a page out of range: the prior button on page 0 asks for -1 and gets 0.
    // With no pages yet the upper bound is held at 0, as clamp needs a bound not below the lower
    // one.
    page = std::clamp(page, 0, std::max(0, document_.PageCount() - 1));
    view_->SetPage(page);
    // Without the blocker, setValue would emit valueChanged and call ShowPage again.
    const QSignalBlocker block(page_);
    // The spin box cuts a value above its maximum, so refresh must have run since the page was
    // laid out.
    page_->setValue(page + 1);
    scroll_->verticalScrollBar()->setValue(0);
}

void ReportPreview::layOutStep()
{
    // LayOut returning true ends the layout. The timer stops before refresh, which would otherwise
    // leave the bar showing.
    if (document_.LayOut(kLayoutStep)) timer_->stop();
    refresh();
}

void ReportPreview::FinishLayout()
{
    timer_->stop();
    document_.LayOutAll();
    refresh();
}

void ReportPreview::refresh()
{
    const bool busy = timer_->isActive();
    progress_->setVisible(busy);
    stop_->setVisible(busy);
    // The row count is tested to avoid dividing by zero. With 12000 of 48000 rows laid out the bar
    // stands at 25.
    if (busy && document_.RowCount())
        progress_->setValue(static_cast<int>(100.0 * document_.RowsLaidOut() / document_.RowCount()));
    const int pages = std::max(1, document_.PageCount());
    page_->setMaximum(pages);
    // The plus sign marks a count that may still grow, "de 12+", and it stays after the user stops
    // the layout.
    const std::string of = document_.Done() ? std::to_string(pages) : std::to_string(pages) + "+";
    pages_->setText(toQString(cp("de ") + of));
    // The page on show may have been a blank sheet that now has its contents.
    view_->update();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Once the layout has given the page area its new size.
    if (zoom_->currentData().toDouble() <= 0) QTimer::singleShot(0, this, [this] { applyZoom(); });
}

void ReportPreview::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, such as restoring a minimized window, and
    // must not move it.
    if (!event->spontaneous()) KeepOnScreen(*this);
    QDialog::showEvent(event);
}

void ReportPreview::applyZoom()
{
    double z = zoom_->currentData().toDouble();
    const QSizeF page = view_->PageSizeAtOne();
    // The view adds 12 pixels on both sides of the sheet, 24 in all, so 30 leaves a little to
    // spare. With a viewport of 880 by 700 and a page of 793 by 1123 pixels, the width gives 850 /
    // 793 = 1.07 and the height 670 / 1123 = 0.60; the whole page takes the smaller.
    const QSize room = scroll_->viewport()->size() - QSize(30, 30);
    if (z == 0.0) z = std::min(room.width() / page.width(), room.height() / page.height());
    else if (z < 0) z = room.width() / page.width();
    // A very small viewport makes the room negative, and the floor keeps the sheet's size
    // positive.
    view_->SetZoom(std::max(0.1, z));
}

std::string ReportPreview::Notice() const { return fromQStringLossy(notice_->text()); }

void ReportPreview::run(const std::function<void()>& action)
{
    // The last action's line goes first, so that giving up in a file dialog does not leave an old
    // success on show.
    notice_->clear();
    notice_->setToolTip({});
    const bool layingOut = timer_->isActive();
    // An action's progress window handles events while the document is being read. An active timer
    // would fire among them and lay out more pages in the middle of the work.
    timer_->stop();
    try {
        action();
    } catch (const ReportCancelled& c) {
        // ReportCancelled derives from EAbort, so it must be caught first or its line would be
        // lost in the silent handler below.
        tell(c.Notice());
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        // Told here; the preview stays open.
        ShowError(e.message());
    }
    // What a cancel left of the layout goes on while the user reads, unless they had stopped it.
    if (layingOut && !document_.Done()) timer_->start();
    // Also brings the page count up to date if the action laid out more pages.
    refresh();
}

void ReportPreview::tell(const std::string& text)
{
    notice_->setText(toQString(text));
    notice_->setToolTip(notice_->text());  // the whole of a long path
}

std::string ReportPreview::progressTitle() const { return cp("Relatório ") + document_.Definition().code; }

void ReportPreview::Print()
{
    run([this] {
        SessionPrinting& printing = Printing();
        if (!printing.AskPrinter(this, false)) return;
        // Local to the action, so when something throws, the modal window is destroyed before run
        // shows the error.
        ReportProgress progress(this, progressTitle());
        printing.Print(document_, progress);
        tell(cp("Relatório impresso."));
    });
}

void ReportPreview::exportAs(const char* dialogTitle, const char* suffix,
                             const std::function<void(const std::string&, ReportProgress&)>& write,
                             const char* written)
{
    // Capturing by reference is sound because run calls the action before it returns. A cancel or
    // an error leaves write by an exception and skips the success line, so a path is told only
    // after write has returned.
    run([&] {
        const std::string path = AskSaveFile(this, cp(dialogTitle), document_.Definition().code, suffix);
        if (path.empty()) return;
        ReportProgress progress(this, progressTitle());
        write(path, progress);
        tell(cp(written) + " '" + path + "'.");
    });
}

void ReportPreview::ExportPdf()
{
    exportAs("Exportar para PDF", "pdf",
             [this](const std::string& path, ReportProgress& p) { ExportReportPdf(document_, path, p); },
             "PDF gravado em");
}

void ReportPreview::ExportXlsx()
{
    exportAs("Exportar para planilha (XLSX)", "xlsx",
             [this](const std::string& path, ReportProgress& p) { ExportReportXlsx(document_, path, p); },
             "Planilha (XLSX) gravada em");
}

void ReportPreview::ExportCsv()
{
    exportAs("Exportar para CSV", "csv",
             [this](const std::string& path, ReportProgress& p) { ExportReportCsv(document_, path, p); },
             "CSV gravado em");
}

// Passing an empty function withdraws the offer and hides the button again.
void ReportPreview::OfferSaveCriteria(std::function<std::string()> save)
{
    saveCriteriaAction_ = std::move(save);
    // Tests the member, since save has been moved from.
    saveCriteria_->setVisible(static_cast<bool>(saveCriteriaAction_));
}

void ReportPreview::SaveCriteria()
{
    // This can be called without the button, and calling an empty std::function would throw.
    if (!saveCriteriaAction_) return;
    run([this] {
        // An empty answer leaves the line blank, as run has already cleared it.
        if (const std::string told = saveCriteriaAction_(); !told.empty()) tell(told);
    });
}

}  // namespace pf

#include "basescreen/ReportProgress.h"

#include "core/Cp1252.h"

#include <QCoreApplication>

namespace pf {

ReportProgress::ReportProgress(QWidget* parent, const std::string& title) : dialog_(parent)
{
    dialog_.setObjectName(QStringLiteral("frmReportProgress"));
    dialog_.setWindowTitle(toQString(title));
    dialog_.setCancelButtonText(QStringLiteral("Cancelar"));
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(0);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setRange(0, 0);
}

void ReportProgress::Say(const std::string& text)
{
    dialog_.setLabelText(toQString(text));
    dialog_.show();
    QCoreApplication::processEvents();
}

bool ReportProgress::Step(std::size_t done, std::size_t total)
{
    if (dialog_.maximum() != 1000) dialog_.setRange(0, 1000);
    // setValue lets the modal window handle its events, the Cancel button among them.
    dialog_.setValue(total ? static_cast<int>(1000.0 * static_cast<double>(done) / static_cast<double>(total)) : 1000);
    return !dialog_.wasCanceled();
}

}  // namespace pf

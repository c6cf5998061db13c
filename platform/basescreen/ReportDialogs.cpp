/*
 * Asks the user for a save path or a yes/no answer and runs the report windows. Each of the three
 * first looks for a hook of its own type and, when one is set, returns the hook's answer without
 * opening anything. The hooks are process-wide state, kept until replaced.
 */
#include "basescreen/ReportDialogs.h"

#include "basescreen/ExportFolder.h"
#include "core/Cp1252.h"
#include "forms/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace pf {
namespace {

// One slot per hook type, told apart by the function signature alone: two aliases of the same
// std::function type would share a slot.
template <class Hook>
Hook& hookOf()
{
    static Hook h;
    return h;
}

}  // namespace

// Returns the hook that was set before, so a test can put it back when it ends.
SaveFileHook SetSaveFileHook(SaveFileHook h) { return std::exchange(hookOf<SaveFileHook>(), std::move(h)); }

std::string AskSaveFile(QWidget* parent, const std::string& title, const std::string& reportCode,
                        const std::string& suffix)
{
    // The hook's path is returned as it is: no suffix is added and no folder remembered.
    if (auto& h = hookOf<SaveFileHook>()) return h(suffix);
    const QString filter = suffix == "pdf"    ? QStringLiteral("PDF (*.pdf)")
                           : suffix == "xlsx" ? QStringLiteral("Planilha XLSX (*.xlsx)")
                           : suffix == "ini"  ? toQString(cp("Critérios (*.ini)"))
                                              : QStringLiteral("CSV (*.csv)");
    QString path = QFileDialog::getSaveFileName(parent, toQString(title), SuggestedExportPath(reportCode, suffix), filter);
    if (path.isEmpty()) return {};
    // With suffix "pdf", "vendas" becomes "vendas.pdf" and "vendas.txt" becomes "vendas.txt.pdf",
    // while "vendas.PDF" stays.
    if (!path.endsWith(QLatin1Char('.') + QString::fromStdString(suffix), Qt::CaseInsensitive))
        path += QLatin1Char('.') + QString::fromStdString(suffix);
    RememberExportFolder(path);
    return fromQStringLossy(path);
}

ConfirmHook SetConfirmHook(ConfirmHook h) { return std::exchange(hookOf<ConfirmHook>(), std::move(h)); }

bool AskConfirmation(QWidget* parent, const std::string& title, const std::string& text)
{
    if (auto& h = hookOf<ConfirmHook>()) return h(text);
    QMessageBox box(QMessageBox::Question, toQString(title), toQString(text), QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    box.setDefaultButton(box.addButton(toQString(cp("Não")), QMessageBox::NoRole));
    ExecModal(box);
    // Compared by button, since the result of exec is not a standard code for custom buttons; a
    // box closed without "Sim" counts as no.
    return box.clickedButton() == yes;
}

ReportWindowHook SetReportWindowHook(ReportWindowHook h)
{
    return std::exchange(hookOf<ReportWindowHook>(), std::move(h));
}

int RunReportWindow(QDialog& window)
{
    if (auto& h = hookOf<ReportWindowHook>()) return h(window);
    return ExecModal(window);
}

}  // namespace pf

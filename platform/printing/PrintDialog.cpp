#include "printing/PrintDialog.h"

#include "basescreen/ReportOutput.h"
#include "basescreen/ReportProgress.h"
#include "basescreen/SessionPrinting.h"
#include "core/Api.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"
#include "printing/PrinterSettings.h"
#include "reportkit/ReportDocument.h"
#include "reportkit/TargetFile.h"

#include <QDialog>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>

#include <optional>
#include <utility>

namespace pf {
namespace {

PrintDialogHook& hook()
{
    static PrintDialogHook h;
    return h;
}

// What the report base screen reaches through SessionPrinting.h.
class Session final : public SessionPrinting {
public:
    QPageLayout PageLayout() override { return SessionPrinter().pageLayout(); }
    bool AskPrinter(QWidget* parent, bool setupOnly) override
    {
        // Accepting a setup stores the choice in the session printer and the user's
        // configuration; cancelling leaves both as they were.
        if (!RunPrintDialog(SessionPrinter(), parent, setupOnly)) return false;
        if (setupOnly) RememberPrinterSettings(SessionPrinter());
        return true;
    }
    void Print(ReportDocument& document, ReportProgress& progress) override
    {
        PrintReport(document, SessionPrinter(), progress);
    }
};

}  // namespace

PrintDialogHook SetPrintDialogHook(PrintDialogHook h) { return std::exchange(hook(), std::move(h)); }

bool RunPrintDialog(QPrinter& printer, QWidget* parent, bool setupOnly)
{
    if (auto& h = hook()) return h(printer, setupOnly);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(toQString(setupOnly ? cp("Configurar impressora") : cp("Imprimir")));
    if (setupOnly) dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    return ExecModal(dialog) == QDialog::Accepted;
}

QPrinter& SessionPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    static const bool restored = (RestorePrinterSettings(printer), true);
    (void)restored;
    return printer;
}

void PrintReport(ReportDocument& document, QPrinter& printer, ReportProgress& progress)
{
    const std::string cancelled = cp("Impressão cancelada.");
    LayOutReport(document, progress, true, cancelled);
    progress.Stage(cp("Imprimindo o relatório..."), cancelled);
    // A print to a file (a PDF) is written under a temporary name and renamed once whole.
    const QString target = printer.outputFileName();
    std::optional<TargetFile> file;
    if (!target.isEmpty()) {
        file.emplace(fromQStringLossy(target), cp("Não foi possível gravar o arquivo da impressão em "),
                     cp("Verifique a pasta escolhida."));
        printer.setOutputFileName(QFile::decodeName(file->Path().c_str()));
    }
    bool printed = false;
    try {
        printed = document.Print(printer, [&](int done, int pages) {
            if (progress.Step(static_cast<std::size_t>(done), static_cast<std::size_t>(pages))) return true;
            // A job not yet handed to the printer is dropped rather than printed in part.
            if (!file) printer.abort();
            return false;
        });
    } catch (...) {
        printer.setOutputFileName(target);
        throw;
    }
    printer.setOutputFileName(target);
    if (!printed) {
        if (progress.Cancelled()) progress.EndCancelled();
        throw Exception(cp("Não foi possível imprimir o relatório. Verifique a impressora escolhida."));
    }
    if (file) file->Keep();
}

}  // namespace pf

// What pf::Printing looks up once the library is loaded.
extern "C" PF_API pf::SessionPrinting* pf_session_printing()
{
    static pf::Session session;
    return &session;
}

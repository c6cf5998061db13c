#pragma once
#include "core/Api.h"

#include <functional>

class QPrinter;
class QWidget;

namespace pf {

// The printer dialog; true when the user confirmed (the printer then holds the choice). A hook
// set answers it instead of a user (tests); setting an empty one brings the dialog back.
using PrintDialogHook = std::function<bool(QPrinter& printer, bool setupOnly)>;
PF_API PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);
PF_API bool RunPrintDialog(QPrinter& printer, QWidget* parent, bool setupOnly);

// The printer of the session: the user's remembered choice (PrinterSettings) at the first use,
// then whatever the dialogs chose.
PF_API QPrinter& SessionPrinter();

// Every page to the printer the dialog chose: a printer, or a PDF file (written whole or not at
// all). A print the printer refuses throws pf::Exception saying so.
class ReportDocument;
class ReportProgress;
PF_API void PrintReport(ReportDocument& document, QPrinter& printer, ReportProgress& progress);

}  // namespace pf

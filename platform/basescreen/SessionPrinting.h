#pragma once
#include "core/Api.h"

#include <QPageLayout>

class QWidget;

// The report base screen's printing, behind a small interface: it lives in a library of its own
// (libpf_printing.so, platform/printing), loaded at the first report action, since it stands on
// Qt Print Support, which a screen that is only opened would otherwise load and relocate at every
// start.
namespace pf {

class ReportDocument;
class ReportProgress;

class SessionPrinting {
public:
    virtual ~SessionPrinting() = default;
    // The session printer's page, on which every report is laid out.
    virtual QPageLayout PageLayout() = 0;
    // The printer dialog on the session printer; true when the user confirmed. setupOnly: the
    // printer and page setup alone, remembered in the user's configuration when confirmed.
    virtual bool AskPrinter(QWidget* parent, bool setupOnly) = 0;
    // Every page to the session printer (PrintDialog.h's PrintReport).
    virtual void Print(ReportDocument& document, ReportProgress& progress) = 0;
};

// Loads the library on the first call; throws pf::Exception when it cannot.
PF_API SessionPrinting& Printing();

using SessionPrintingEntry = SessionPrinting* (*)();
inline constexpr char kPrintingLibraryFile[] = "libpf_printing.so";
inline constexpr char kPrintingLibraryEntry[] = "pf_session_printing";

}  // namespace pf

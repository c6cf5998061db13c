#pragma once
#include "core/Api.h"

#include <functional>
#include <string>

// What a report action makes of a report, each behind the progress window and each ending with
// ReportCancelled when the user cancels it: the layout and the printing go in steps between
// which the window handles its events; the XLSX, whose packing cannot be split, runs on a thread
// of its own. A cancelled print to a file or export leaves no file: each writes a temporary file
// in the target's folder and renames it over the target only once it is whole.
namespace pf {

class ReportDocument;
class ReportProgress;

// Lays out pages until the first exists, or (whole) until the last does. cancelNotice: what a
// cancel here ends ("Impressão cancelada.").
PF_API void LayOutReport(ReportDocument& document, ReportProgress& progress, bool whole, const std::string& cancelNotice);

// The printing is printing/PrintDialog.h's PrintReport, reached through SessionPrinting.h.

// The exports; each throws pf::Exception naming the file it could not write.
PF_API void ExportReportPdf(ReportDocument& document, const std::string& path, ReportProgress& progress);
PF_API void ExportReportCsv(const ReportDocument& document, const std::string& path, ReportProgress& progress);
// The cells are written on a worker thread that reads the report's rows; a cancel then stops it
// between two rows and waits for that (a moment). Cancelled while it packs the file, which
// nothing can stop, the worker is left to finish on its own and to remove what it made; the
// report screen waits for it when it closes (FinishBackgroundWork).
PF_API void ExportReportXlsx(const ReportDocument& document, const std::string& path, ReportProgress& progress);

// Waits for the work left to finish on its own (an XLSX cancelled while it packed), so that no
// thread outlives the screens that started it. The report screen calls it when it is destroyed.
PF_API void FinishBackgroundWork();

// For tests: runs on the XLSX worker between the cells and the packing, to hold it there.
using XlsxPackingHook = std::function<void()>;
PF_API XlsxPackingHook SetXlsxPackingHook(XlsxPackingHook hook);

}  // namespace pf

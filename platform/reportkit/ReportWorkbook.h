#pragma once
#include "reportkit/ReportExport.h"
#include "reportkit/ReportPainter.h"
#include "reportkit/ReportRows.h"

#include <functional>
#include <string>

// The XLSX workbook behind ReportXlsxFile. It lives in a library of its own (libpf_xlsx.so),
// loaded at the first export to XLSX: it stands on libxlsxwriter, zlib, minizip and OpenSSL's
// crypto library, which a screen that never exports to a spreadsheet would otherwise load and
// relocate at every start.
namespace pf {

class ReportWorkbook {
public:
    virtual ~ReportWorkbook() = default;
    // As ReportXlsxFile's.
    virtual bool WriteCells(const ExportProgress& progress) = 0;
    virtual bool Pack(const std::function<bool()>& keep) = 0;
};

// The library's entry: starts the workbook in a temporary file of path's folder, as
// ReportXlsxFile's constructor.
using OpenReportWorkbookEntry = ReportWorkbook* (*)(const ReportRows& rows, ReportHeader header, std::string path);
inline constexpr char kXlsxLibraryFile[] = "libpf_xlsx.so";
inline constexpr char kXlsxLibraryEntry[] = "pf_open_report_workbook";

}  // namespace pf

/*
 * Hands the writing of a workbook to an object made by a library loaded at first use, so the
 * methods here just forward to it.
 */
#include "reportkit/ReportXlsx.h"

#include "core/Cp1252.h"
#include "core/OnDemandLibrary.h"
#include "reportkit/ReportWorkbook.h"

namespace pf {

void WriteReportXlsx(const ReportRows& rows, const ReportHeader& header, const std::string& path)
{
    ReportXlsxFile file(rows, header, path);
    file.WriteCells();
    file.Pack();
}

ReportXlsxFile::ReportXlsxFile(const ReportRows& rows, ReportHeader header, std::string path)
{
    // A function static, so the entry is looked up once per process and later workbooks reuse it.
    static const auto open = reinterpret_cast<OpenReportWorkbookEntry>(
        OnDemandEntry(kXlsxLibraryFile, kXlsxLibraryEntry, cp("a exportação para planilha (XLSX)")));
    workbook_.reset(open(rows, std::move(header), std::move(path)));
}

// Defined here because unique_ptr needs the complete ReportWorkbook to delete it, and the header
// merely declares that class.
ReportXlsxFile::~ReportXlsxFile() = default;

bool ReportXlsxFile::WriteCells(const ExportProgress& progress) { return workbook_->WriteCells(progress); }

bool ReportXlsxFile::Pack(const std::function<bool()>& keep) { return workbook_->Pack(keep); }

}  // namespace pf

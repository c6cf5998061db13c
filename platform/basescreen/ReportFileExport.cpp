/*
 * Picks an export format from a file name, runs the matching export on the report it is handed,
 * and keeps the outcome for the caller to query.
 */
#include "basescreen/ReportFileExport.h"

#include "basescreen/ReportOutput.h"
#include "reportkit/ReportDocument.h"

#include <QFileInfo>
#include <QString>

namespace pf {

std::optional<ReportFileExport::Format> ReportFileExport::FormatOf(const std::string& path)
{
    // Only the text after the last dot counts, in either case: "a.PDF" gives Pdf, "a.pdf.bak"
    // nullopt.
    const QString suffix = QFileInfo(QString::fromLatin1(path.c_str())).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return Format::Pdf;
    if (suffix == QLatin1String("xlsx")) return Format::Xlsx;
    if (suffix == QLatin1String("csv")) return Format::Csv;
    return std::nullopt;
}

ReportFileExport::ReportFileExport(std::string path, Format format, std::string layoutPath)
    : path_(std::move(path)), format_(format), layoutPath_(std::move(layoutPath))
{
}

void ReportFileExport::Take(ReportDocument& document, ReportProgress& progress)
{
    // A cancel or failure throws out of here, so written_ and the counts stay as they were.
    switch (format_) {
    case Format::Pdf: ExportReportPdf(document, path_, progress); break;
    case Format::Xlsx: ExportReportXlsx(document, path_, progress); break;
    case Format::Csv: ExportReportCsv(document, path_, progress); break;
    }
    rows_ = document.RowCount();
    // Only the PDF export lays out every page; after the others this counts just the pages laid
    // out beforehand.
    pages_ = document.PageCount();
    written_ = true;
}

}  // namespace pf

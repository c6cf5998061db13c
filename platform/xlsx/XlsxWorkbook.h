#pragma once
#include "reportkit/ReportWorkbook.h"
#include "reportkit/TargetFile.h"

#include <string>

struct lxw_workbook;

// The report as an XLSX workbook through libxlsxwriter; what the sheets hold is said in
// reportkit/ReportXlsx.h, which is how the rest of the client reaches it.
namespace pf {

class ReportXlsxWorkbook final : public ReportWorkbook {
public:
    // Starts the workbook in a temporary file of path's folder. Throws pf::Exception naming path.
    ReportXlsxWorkbook(const ReportRows& rows, ReportHeader header, std::string path);
    // A workbook that was not kept is discarded, its temporary file removed.
    ~ReportXlsxWorkbook() override;
    ReportXlsxWorkbook(const ReportXlsxWorkbook&) = delete;
    ReportXlsxWorkbook& operator=(const ReportXlsxWorkbook&) = delete;

    bool WriteCells(const ExportProgress& progress) override;
    bool Pack(const std::function<bool()>& keep) override;

private:
    const ReportRows& rows_;
    ReportHeader header_;
    std::string path_;
    TargetFile file_;
    std::string folder_;
    lxw_workbook* workbook_ = nullptr;
    bool cellsWritten_ = false;
};

}  // namespace pf

#pragma once
#include "basescreen/ReportTarget.h"

#include <optional>
#include <string>

namespace pf {

// The preview target of a batch run: the report goes to one file, PDF, XLSX or CSV after its
// extension, written whole or not at all (ReportOutput.h).
class PF_API ReportFileExport : public ReportPreviewTarget {
public:
    enum class Format { Pdf, Xlsx, Csv };
    // The format a file name asks for; nullopt for any extension but .pdf, .xlsx and .csv.
    static std::optional<Format> FormatOf(const std::string& path);

    // path: Windows-1252, as the exports take it. layoutPath: see ReportPreviewTarget.
    ReportFileExport(std::string path, Format format, std::string layoutPath = {});

    void Starting() override { started_ = true; }
    std::string LayoutPath() const override { return layoutPath_; }
    void Take(ReportDocument& document, ReportProgress& progress) override;

    bool Started() const { return started_; }
    bool Written() const { return written_; }
    std::size_t Rows() const { return rows_; }
    int Pages() const { return pages_; }
    Format FileFormat() const { return format_; }

private:
    std::string path_;
    Format format_;
    std::string layoutPath_;
    bool started_ = false;
    bool written_ = false;
    std::size_t rows_ = 0;
    int pages_ = 0;
};

}  // namespace pf

/*
 * Turns the report's rows into CSV text, gathered in a buffer and passed in pieces to a QSaveFile.
 * One lambda builds both the title line and the data lines, so their columns cannot get out of
 * step. A failed open or write is kept in a flag and reported once at the end, and the target file
 * changes only on commit.
 */
#include "reportkit/ReportCsv.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "reportkit/ReportExport.h"
#include "reportkit/ReportFormat.h"

#include <QSaveFile>

namespace pf {
namespace {

// Rows written between two looks at the progress.
constexpr std::size_t kCsvStep = 1000;

// Appends one cell. A value with a separator, quote or line break is wrapped in quotes and its
// quotes doubled: a;"b becomes "a;""b".
void field(std::string& out, const std::string& cp1252)
{
    const bool quote = cp1252.find_first_of(";\"\r\n") != std::string::npos;
    if (!quote) {
        out += toUtf8(cp1252);
        return;
    }
    std::string q = "\"";
    for (char c : cp1252) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += toUtf8(q + "\"");
}

}  // namespace

bool WriteReportCsv(const ReportRows& rows, const std::string& path, const ExportProgress& progress)
{
    const std::vector<ExportColumn> columns = ExportColumns(rows);
    QSaveFile file(toQString(path));  // a path is Windows-1252, as every text
    bool ok = file.open(QIODevice::WriteOnly);
    std::string out = "\xEF\xBB\xBF";
    auto line = [&](auto&& cellOf) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c) out += ';';
            field(out, cellOf(columns[c]));
        }
        out += "\r\n";
        // Written in pieces: a large report never waits whole in memory a second time.
        if (out.size() > (1 << 16)) {
            // Once ok is false no further piece is written, and the commit below is skipped too.
            ok = ok && file.write(out.data(), static_cast<qint64>(out.size())) >= 0;
            out.clear();
        }
    };
    line([&](const ExportColumn& c) { return c.caption; });
    for (std::size_t pos = 0; pos < rows.Count(); ++pos) {
        // Asked before the row is written, also at row 0: 2500 rows ask at 0, 1000 and 2000.
        if (progress && pos % kCsvStep == 0 && !progress(pos, rows.Count())) {
            file.cancelWriting();  // the temporary file goes with the QSaveFile
            return false;
        }
        line([&](const ExportColumn& c) {
            std::string value = FormatCsvValue(rows.Data(), rows.Row(pos), c.field);
            if (c.type == FieldType::String && LooksLikeFormula(value)) value.insert(0, 1, '\'');
            return value;
        });
    }
    // Sends what is left in the buffer, then commits. On failure the exception destroys the
    // uncommitted QSaveFile, which drops its temporary file.
    ok = ok && file.write(out.data(), static_cast<qint64>(out.size())) >= 0 && file.commit();
    if (!ok)
        throw Exception(cp("Não foi possível gravar a planilha em '") + path + "': " +
                        fromQStringLossy(file.errorString()) + ".");
    return true;
}

}  // namespace pf

/*
 * Writes user copies of a report definition as JSON files and finds them again by name. Saving
 * loads the source once as a check, then edits only the title in the raw JSON and writes it under
 * a free name built from the code and the folded title. The name test and the folder listing
 * mirror that naming, so a change to the characters or separators used when saving must be made in
 * the test too.
 */
#include "basescreen/ReportCopy.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "reportkit/ReportDefinition.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace pf {
namespace {

// ASCII letters and digits of the title, the rest folded into single '_'.
std::string fileSafe(const QString& title)
{
    // Compatibility decomposition turns "í" into "i" plus a combining accent, which the loop
    // drops: "Títulos a Receber (2024)" gives "Titulos_a_Receber_2024".
    const QString plain = title.normalized(QString::NormalizationForm_KD);
    std::string out;
    for (QChar ch : plain) {
        const char16_t u = ch.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (keep) out += static_cast<char>(u);
        else if (ch.category() == QChar::Mark_NonSpacing) continue;  // the accent of a letter
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    if (out.size() > 60) out.resize(60);
    return out;
}

// Tries "stem.json", then "stem-2.json", "stem-3.json" and so on until no such file exists.
QString freePath(const QDir& dir, const std::string& stem)
{
    QString path = dir.filePath(toQString(stem) + QStringLiteral(".json"));
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(toQString(stem) + QStringLiteral("-%1.json").arg(n));
    return path;
}

}  // namespace

std::string SaveReportCopy(const std::string& sourcePath, const std::string& title, const std::string& destDir)
{
    // Reading it through the loader refuses a broken definition before anything is written.
    const ReportDefinition def = LoadReportDefinition(sourcePath);
    QFile in(toQString(sourcePath));  // a path is Windows-1252, as every text
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(cp("Não foi possível ler a definição de relatório '") + sourcePath + "'.");
    // The copy starts from the file's own JSON, not from def, so keys the loader does not keep
    // still reach the copy.
    QJsonObject obj = QJsonDocument::fromJson(in.readAll()).object();
    obj.insert(QStringLiteral("title"), toQString(title));

    // A title without a letter or digit still gets a copy's name: "<code>.json" is the user's
    // edited definition, which a copy must never become.
    const std::string slug = fileSafe(toQString(title));
    const QString path = freePath(QDir(toQString(destDir)), def.code + "_" + (slug.empty() ? "copia" : slug));
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves no half-written definition at path.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(obj).toJson()) < 0 || !out.commit())
        throw Exception(cp("Não foi possível gravar a cópia do relatório em '") + fromQStringLossy(path) +
                        "': " + fromQStringLossy(out.errorString()) + ".");
    return fromQStringLossy(path);
}

bool IsReportCopyName(const std::string& fileName, const std::string& code)
{
    const std::string prefix = code + "_", suffix = ".json";
    // The length test comes first: it demands at least one character between prefix and suffix,
    // and keeps the subtraction below from wrapping on a short name. For code "R1", "R1_.json" and
    // "R1.json" are refused, "R1_Vendas-2.json" goes on to the character check.
    if (code.empty() || fileName.size() <= prefix.size() + suffix.size() || fileName.rfind(prefix, 0) != 0 ||
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < fileName.size() - suffix.size(); ++i) {
        const char c = fileName[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::vector<std::string> ReportCopyFiles(const std::string& dir, const std::string& code)
{
    std::vector<std::string> out;
    // An empty dir would make QDir list the working directory.
    if (dir.empty() || code.empty()) return out;
    const QDir folder(toQString(dir));
    // The pattern is a first sieve, matched without regard to case; IsReportCopyName then applies
    // the exact rule.
    for (const QString& name : folder.entryList({toQString(code) + QStringLiteral("_*.json")}, QDir::Files, QDir::Name))
        if (IsReportCopyName(fromQStringLossy(name), code)) out.push_back(fromQStringLossy(folder.filePath(name)));
    return out;
}

}  // namespace pf

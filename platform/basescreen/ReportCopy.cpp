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

QString freePath(const QDir& dir, const std::string& stem)
{
    QString path = dir.filePath(QString::fromStdString(stem) + QStringLiteral(".json"));
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(QString::fromStdString(stem) + QStringLiteral("-%1.json").arg(n));
    return path;
}

}  // namespace

std::string SaveReportCopy(const std::string& sourcePath, const std::string& title, const std::string& destDir)
{
    // Reading it through the loader refuses a broken definition before anything is written.
    const ReportDefinition def = LoadReportDefinition(sourcePath);
    QFile in(QString::fromStdString(sourcePath));
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(cp("Não foi possível ler a definição de relatório '") + sourcePath + "'.");
    QJsonObject obj = QJsonDocument::fromJson(in.readAll()).object();
    obj.insert(QStringLiteral("title"), toQString(title));

    const std::string slug = fileSafe(toQString(title));
    const QString path = freePath(QDir(toQString(destDir)), slug.empty() ? def.code : def.code + "_" + slug);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(obj).toJson()) < 0 || !out.commit())
        throw Exception(cp("Não foi possível gravar a cópia do relatório em '") + fromQStringLossy(path) +
                        "': " + fromQStringLossy(out.errorString()) + ".");
    return fromQStringLossy(path);
}

}  // namespace pf

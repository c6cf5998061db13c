/*
 * Suggests where to save an export and remembers the folder of the last one in a per-user ini
 * file. The two functions meet only in the folder/last key, so its spelling must stay the same in
 * both.
 */
#include "basescreen/ExportFolder.h"

#include "core/ProductFolder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace pf {
namespace {

// Opens the settings anew on each call; the object is built directly in the caller, as QSettings
// cannot be copied.
QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(ProductFolder()),
                     QStringLiteral("export"));
}

}  // namespace

QString SuggestedExportPath(const std::string& reportCode, const std::string& suffix)
{
    QString folder = settings().value(QStringLiteral("folder/last")).toString();
    // A folder removed since is not offered: the dialog would open somewhere else anyway.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Code ABC with suffix xlsx on 5 March 2024 gives ABC_2024-03-05.xlsx; putting the year first
    // makes the files of a report sort by date.
    const QString name = QString::fromStdString(reportCode) + QLatin1Char('_') +
                         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.') +
                         QString::fromStdString(suffix);
    return QDir(folder).filePath(name);
}

void RememberExportFolder(const QString& path)
{
    // The change is written out when the temporary settings object is destroyed at the end of this
    // statement.
    settings().setValue(QStringLiteral("folder/last"), QFileInfo(path).absolutePath());
}

}  // namespace pf

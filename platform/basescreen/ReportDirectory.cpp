/*
 * Locates report definitions in two folders, the installed one from the client settings and the
 * user's own under the system's data folder. Lookups by code try the user's folder first. Reading
 * paths creates nothing; only UserReportDirectory makes the folder, for callers about to write.
 */
#include "basescreen/ReportDirectory.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/ProductFolder.h"
#include "reportkit/ReportDefinition.h"
#include "utils/ClientSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pf {

std::string ReportDirectory() { return settings::ReportDir(); }

namespace {

// GenericDataLocation, not AppDataLocation: the host application names itself, and the copies
// must land in the same place whichever host runs the screen.
QString userDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty base stays empty; joined with the rest it would become a path relative to the
    // working directory.
    return base.isEmpty() ? QString() : QDir(base).filePath(QString::fromLatin1(ProductFolder()) + QStringLiteral("/reports"));
}

}  // namespace

std::string UserReportDirectoryPath() { return fromQStringLossy(userDir()); }

std::optional<std::string> UserEditedDefinition(const std::string& code)
{
    const QString user = userDir();
    if (user.isEmpty()) return std::nullopt;
    return FindReportDefinition(fromQStringLossy(user), code);
}

std::optional<std::string> InstalledDefinition(const std::string& code)
{
    return FindReportDefinition(ReportDirectory(), code);
}

std::optional<std::string> FindUserOrInstalledDefinition(const std::string& code)
{
    // When the user has a definition the installed folder is not consulted, so a wrong directory
    // setting does not matter then.
    if (auto own = UserEditedDefinition(code)) return own;
    return InstalledDefinition(code);
}

std::string UserReportDirectory()
{
    const QString dir = userDir();
    // mkpath also succeeds when the folder is already there.
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw Exception(cp("Não foi possível criar a pasta de relatórios do usuário '") +
                        fromQStringLossy(dir) + cp("'. Verifique as permissões da pasta pessoal."));
    return fromQStringLossy(dir);
}

bool SameFile(const std::string& a, const std::string& b)
{
    const QString ca = QFileInfo(toQString(a)).canonicalFilePath();
    // The canonical path of a missing file is empty; without the first test two missing files
    // would count as the same.
    return !ca.isEmpty() && ca == QFileInfo(toQString(b)).canonicalFilePath();
}

}  // namespace pf

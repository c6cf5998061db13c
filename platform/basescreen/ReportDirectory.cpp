#include "basescreen/ReportDirectory.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "utils/ClientSettings.h"

#include <QDir>
#include <QStandardPaths>

namespace pf {

std::string ReportDirectory() { return settings::ReportDir(); }

std::string UserReportDirectory()
{
    // GenericDataLocation, not AppDataLocation: the host application names itself, and the
    // copies must land in the same place whichever host runs the screen.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString dir = QDir(base).filePath(QStringLiteral("dgx51200/reports"));
    if (base.isEmpty() || !QDir().mkpath(dir))
        throw Exception(cp("Não foi possível criar a pasta de relatórios do usuário '") +
                        fromQStringLossy(dir) + cp("'. Verifique as permissões da pasta pessoal."));
    return fromQStringLossy(dir);
}

}  // namespace pf

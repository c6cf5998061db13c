#include "basescreen/ReportLayoutChoice.h"

#include "basescreen/ReportCopy.h"
#include "basescreen/ReportDirectory.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/ProductFolder.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace pf {
namespace {

// A file of its own beside printer.ini: the choice of a layout is the user's, never a setting
// of the installation that client.ini holds.
QSettings choices()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(ProductFolder()),
                     QStringLiteral("layout"));
}

QString keyOf(const std::string& code) { return toQString(code) + QStringLiteral("/copy"); }

std::string fileName(const std::string& path) { return fromQStringLossy(QFileInfo(toQString(path)).fileName()); }

const char* kChooseAnother = "Escolha outra cópia ou o relatório padrão no menu do botão (clique com o botão direito "
                             "ou mantenha o botão pressionado).";

}  // namespace

ReportDefinition LoadReportCopy(const std::string& path, const std::string& code)
{
    ReportDefinition def;
    try {
        def = LoadReportDefinition(path);
    } catch (const Exception& e) {
        throw Exception(cp("A cópia do relatório '") + fileName(path) + cp("' não pode ser usada: ") + e.message() +
                        " " + cp(kChooseAnother));
    }
    if (def.code != code)
        throw Exception(cp("O arquivo '") + path + cp("' é uma definição do relatório '") + def.code + cp("', não uma cópia do relatório '") +
                        code + "'. " + cp(kChooseAnother));
    return def;
}

std::vector<ReportLayout> ReportLayouts(const std::string& code)
{
    std::vector<ReportLayout> out;
    ReportLayout definition;
    // The definition's faults are the report action's to tell, with the screen's own message.
    try {
        if (auto path = FindUserOrInstalledDefinition(code)) {
            definition.path = *path;
            definition.edited = UserEditedDefinition(code).has_value();
            definition.title = LoadReportDefinition(*path).title;
        }
    } catch (const Exception&) {
    }
    out.push_back(definition);

    std::vector<ReportLayout> copies;
    for (const std::string& path : ReportCopyFiles(UserReportDirectoryPath(), code)) {
        ReportLayout copy;
        copy.path = path;
        copy.copy = true;
        try {
            const ReportDefinition def = LoadReportDefinition(path);
            if (def.code != code) continue;  // another report's own definition, not a copy
            copy.title = def.title;
        } catch (const Exception& e) {
            copy.fault = e.message();
        }
        copies.push_back(copy);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(copies.begin(), copies.end(), [&](const ReportLayout& a, const ReportLayout& b) {
        // The broken ones last: they are there to be told about, not chosen.
        if (a.fault.empty() != b.fault.empty()) return a.fault.empty();
        return collator.compare(toQString(a.title), toQString(b.title)) < 0;
    });
    out.insert(out.end(), copies.begin(), copies.end());
    return out;
}

std::optional<std::string> ChosenReportCopy(const std::string& code)
{
    QSettings s = choices();
    const std::string name = fromQStringLossy(s.value(keyOf(code)).toString());
    if (name.empty()) return std::nullopt;
    // Only a copy's name is followed, never a path that a hand-edited file might hold.
    if (!IsReportCopyName(name, code)) {
        s.remove(keyOf(code));
        return std::nullopt;
    }
    const std::string dir = UserReportDirectoryPath();
    const std::string path = fromQStringLossy(QDir(toQString(dir)).filePath(toQString(name)));
    if (!QFileInfo(toQString(path)).isFile()) {
        s.remove(keyOf(code));
        throw Exception(cp("A cópia do relatório escolhida por último, '") + name + cp("', não existe mais em '") +
                        dir + cp("'. Os botões do relatório voltam a usar o relatório padrão."));
    }
    return path;
}

void ChooseReportLayout(const std::string& code, const std::string& copyPath)
{
    QSettings s = choices();
    if (copyPath.empty()) s.remove(keyOf(code));
    else s.setValue(keyOf(code), toQString(fileName(copyPath)));
    // The buttons run what the file says: a choice it did not take would run the old one.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw Exception(cp("Não foi possível guardar a escolha do relatório em '") + fromQStringLossy(s.fileName()) +
                        cp("'. Verifique as permissões da pasta de configuração."));
}

}  // namespace pf

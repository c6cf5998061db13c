#include "forms/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pf {

std::string LoadQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Owned by the application: a translator must live as long as the texts it answers for.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return "as traduções do Qt (qtbase_pt_BR.qm) não estão em " + folder.toStdString() +
               "; instale o pacote qt6-translations-l10n. As janelas do Qt seguem em inglês.";
    }
    QCoreApplication::installTranslator(translator);
    return {};
}

}  // namespace pf

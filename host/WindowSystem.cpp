/*
 * Works out from the arguments and the environment, before any QApplication exists, whether a
 * graphical platform could start, and strips the options meant for Qt from the command line. The
 * two tables of option names decide what is stripped, and both the list form and the argv form go
 * through the same filter. The platform check instead needs the full arguments, since it looks for
 * the platform option itself.
 */
#include "WindowSystem.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

namespace dgx::host {
namespace {

// Matches the whole argument with one dash or two, so both -platform and --platform count.
bool isOption(const QString& argument, const QStringList& names)
{
    for (const QString& name : names)
        if (argument == u'-' + name || argument == QStringLiteral("--") + name) return true;
    return false;
}

const QStringList kWithValue{QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
                             QStringLiteral("platformtheme"), QStringLiteral("plugin"),
                             QStringLiteral("display"), QStringLiteral("geometry"),
                             QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                             QStringLiteral("qwindowtitle"), QStringLiteral("style"),
                             QStringLiteral("stylesheet"), QStringLiteral("session")};
const QStringList kFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                         QStringLiteral("dograb"), QStringLiteral("sync")};

}  // namespace

// Copies what is not Qt's, in order: dgx-host -platform offscreen --export a.xlsx becomes dgx-host
// --export a.xlsx. The program name at index 0 is kept whatever it is.
QStringList WithoutWindowSystemOptions(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Skips the option together with its value. An option that is the last argument has no
        // value to skip and stays in the list.
        if (i > 0 && isOption(a, kWithValue) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (i > 0 && isOption(a, kFlags)) continue;
        kept << a;
    }
    return kept;
}

namespace {

// Whether Qt has a platform plugin of that name where it looks for one.
bool installedPlatform(const QString& name)
{
    // Looks in Qt's own plugin folder first, then in the folders of the variable, which are
    // separated by colons. The name xcb is looked for as libqxcb.so.
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")};
    for (const QString& folder : qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        folders << folder;
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/libq") + name + QStringLiteral(".so"))) return true;
    return false;
}

}  // namespace

std::string WindowSystemProblem(const QStringList& arguments)
{
    QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    // The command line wins over the variable, and the last of several platform options wins,
    // since the loop does not stop at the first.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (isOption(arguments[i], {QStringLiteral("platform")})) chosen = arguments[i + 1];
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const std::string noDisplay =
        "não há display para abrir a tela (DISPLAY e WAYLAND_DISPLAY vazias). Para gravar o relatório sem tela use "
        "--export ARQUIVO (veja --help); para abrir a tela numa tela virtual, xvfb-run -a dgx-host ...";
    // With no platform named, either kind of display is enough.
    if (chosen.isEmpty()) return x11 || wayland ? std::string() : noDisplay;
    // Qt takes the first platform of a list it can start ("wayland;xcb"), each with its options
    // after a colon.
    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts)) {
        // Drops the options after the colon. With "wayland;xcb" and only DISPLAY set, wayland is
        // passed over and an installed xcb gives the empty answer. A platform of another name,
        // such as offscreen, needs just its plugin.
        const QString name = entry.section(u':', 0, 0);
        if (!installedPlatform(name)) continue;
        if (name.startsWith(QLatin1String("xcb")) && !x11) continue;
        if (name.startsWith(QLatin1String("wayland")) && !wayland) continue;
        return {};
    }
    // No entry was usable, so this tells the two causes apart: if at least one plugin is
    // installed, what was lacking is a display; otherwise the named platform itself is lacking.
    bool anyInstalled = false;
    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts)) anyInstalled = anyInstalled || installedPlatform(entry.section(u':', 0, 0));
    if (anyInstalled) return noDisplay;
    return "a plataforma gráfica '" + chosen.toStdString() +
           "' (de -platform ou QT_QPA_PLATFORM) não está instalada; retire-a para usar o display, ou use "
           "--export ARQUIVO para gravar o relatório sem tela.";
}

std::vector<char*> ArgvWithoutWindowSystemOptions(int argc, char** argv)
{
    QStringList all;
    for (int i = 0; i < argc; ++i) all << QString::fromLocal8Bit(argv[i]);
    const QStringList kept = WithoutWindowSystemOptions(all);
    std::vector<char*> out;
    int k = 0;
    // The kept list is a subsequence of argv in the same order, so one forward walk finds each
    // entry. The original pointers are handed on, not copies, so nothing here needs freeing. A
    // removed argument that equals the next kept one may be taken in its place, which gives the
    // same text.
    for (int i = 0; i < argc && k < kept.size(); ++i)
        if (QString::fromLocal8Bit(argv[i]) == kept[k]) out.push_back(argv[i]), ++k;
    // Ends the array with a null pointer as argv does, so the argument count is the size less one.
    out.push_back(nullptr);
    return out;
}

}  // namespace dgx::host

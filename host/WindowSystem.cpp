#include "WindowSystem.h"

#include <QtGlobal>

namespace dgx::host {
namespace {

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

QStringList WithoutWindowSystemOptions(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (i > 0 && isOption(a, kWithValue) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (i > 0 && isOption(a, kFlags)) continue;
        kept << a;
    }
    return kept;
}

bool HasDisplay(const QStringList& arguments)
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (isOption(arguments[i], {QStringLiteral("platform")})) platform = arguments[i + 1];
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.startsWith(QLatin1String("xcb"))) return x11;
    if (platform.startsWith(QLatin1String("wayland"))) return wayland;
    // offscreen, minimal, vnc, eglfs, ... need no display of their own.
    if (!platform.isEmpty()) return true;
    return x11 || wayland;
}

}  // namespace dgx::host

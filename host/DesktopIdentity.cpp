#include "DesktopIdentity.h"

#include <QApplication>
#include <QIcon>

namespace dgx::host {

void IdentifyToDesktop()
{
    // Wayland ties a window to its entry by this name, X11 by the window class.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntry));
    // The desktop's theme may draw the icon in its own style; the one built in is there when the
    // theme has none, as when the program runs from its build folder.
    const QIcon builtIn(QStringLiteral(":/dgx51200/dgx51200.svg"));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopEntry), builtIn));
}

}  // namespace dgx::host

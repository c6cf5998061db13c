#pragma once
#include <QStringList>

// What the host knows of the window system before one is started: Qt ends the process when it
// cannot reach a display, so the host must tell first, and read its own command line without
// the window system's options, which only QApplication takes.
namespace dgx::host {

// The arguments without Qt's window-system options (-platform NAME, -display NAME, -style NAME,
// -reverse, ...), which QApplication takes out of the command line itself.
QStringList WithoutWindowSystemOptions(const QStringList& arguments);

// Whether a window system can be reached: a platform chosen (QT_QPA_PLATFORM, -platform), or a
// display (DISPLAY, WAYLAND_DISPLAY).
bool HasDisplay(const QStringList& arguments);

}  // namespace dgx::host

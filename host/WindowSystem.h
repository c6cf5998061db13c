#pragma once
#include <QStringList>

#include <string>
#include <vector>

// What the host knows of the window system before one is started: Qt ends the process when it
// cannot reach a display or find its platform, so the host must tell first, and read its own
// command line without the window system's options, which only QApplication takes.
namespace dgx::host {

// The arguments without Qt's window-system options (-platform NAME, -display NAME, -style NAME,
// -reverse, ...), which QApplication takes out of the command line itself.
QStringList WithoutWindowSystemOptions(const QStringList& arguments);

// Why no window system can be started (UTF-8), or empty when one can: the platform chosen
// (-platform, QT_QPA_PLATFORM) is not installed, or it needs a display (DISPLAY,
// WAYLAND_DISPLAY) that is not there.
std::string WindowSystemProblem(const QStringList& arguments);

// argv without the window-system options, for the QApplication of a run that chooses its own
// platform. The strings point into argv, which outlives the application.
std::vector<char*> ArgvWithoutWindowSystemOptions(int argc, char** argv);

}  // namespace dgx::host

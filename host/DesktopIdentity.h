#pragma once

namespace dgx::host {

// The menu entry the program is started from (dgx51200.desktop, without its suffix) and the
// window class it names in StartupWMClass: X11 takes the class from the application's name.
inline constexpr const char* kDesktopEntry = "dgx51200";
inline constexpr const char* kApplicationName = "dgx-host";

// Ties the windows to their menu entry, so that a taskbar groups them under its name and icon,
// and gives them the entry's icon instead of Qt's generic one. Needs the application object.
void IdentifyToDesktop();

}  // namespace dgx::host

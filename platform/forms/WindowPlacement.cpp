#include "forms/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace pf {

void KeepOnScreen(QWidget& window)
{
    if (!window.isWindow()) return;
    const QRect frame = window.frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(window.geometry().topLeft());
    if (!screen) screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    if (room.contains(frame)) return;
    // What the window manager adds around the client area, once it is known.
    const QSize margins = frame.size() - window.size();
    if (window.minimumSize() != window.maximumSize()) {
        const QSize fitting = window.size().boundedTo(room.size() - margins).expandedTo(window.minimumSize());
        if (fitting != window.size()) window.resize(fitting);
    }
    QRect placed(QPoint(0, 0), window.size() + margins);
    placed.moveCenter(room.center());
    // A window larger than the screen keeps its title bar in reach.
    placed.moveTopLeft(QPoint(std::max(placed.left(), room.left()), std::max(placed.top(), room.top())));
    window.move(placed.topLeft());
}

}  // namespace pf

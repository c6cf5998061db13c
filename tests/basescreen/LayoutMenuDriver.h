#pragma once
// The layout menu of a report button, driven as a user drives it: opened by a right-click,
// an entry chosen with the mouse.
#include "core/Cp1252.h"
#include "utils/ButtonFlat.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace basescreen_test {

struct MenuEntry {
    std::string text;  // UTF-8, as the action holds it ('&' doubled)
    bool checked = false;
};

inline QMenu* OpenLayoutMenu(pf::TButtonFlat& button)
{
    const QPoint centre = button.rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, button.mapToGlobal(centre));
    QApplication::sendEvent(&button, &event);
    QMenu* menu = button.menu();
    return menu && menu->isVisible() ? menu : nullptr;
}

// The entries the menu shows, separators left out; the menu is closed again.
inline std::vector<MenuEntry> LayoutMenuEntries(pf::TButtonFlat& button)
{
    std::vector<MenuEntry> out;
    QMenu* menu = OpenLayoutMenu(button);
    if (!menu) {
        ADD_FAILURE() << button.Name() << " opened no menu";
        return out;
    }
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out.push_back({a->text().toStdString(), a->isChecked()});
    menu->close();
    return out;
}

// Clicks the entry whose text begins with start (UTF-8); what the choice runs has run when this
// returns. False when the menu did not open or has no such entry.
inline bool ChooseLayout(pf::TButtonFlat& button, const std::string& start)
{
    QMenu* menu = OpenLayoutMenu(button);
    if (!menu) return false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->text().startsWith(QString::fromStdString(start))) continue;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return true;
    }
    menu->close();
    return false;
}

}  // namespace basescreen_test

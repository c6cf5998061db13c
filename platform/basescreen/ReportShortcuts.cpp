/*
 * Ties key sequences to the report buttons of a screen, one QShortcut per sequence, each
 * activation clicking the button. The button pointers are read straight from the screen, so they
 * must be set before AttachReportShortcuts is called.
 */
#include "basescreen/ReportShortcuts.h"

#include "basescreen/TfrmDadosGerRel.h"

#include <QKeySequence>
#include <QShortcut>

#include <initializer_list>
#include <string>

namespace pf {
namespace {

void bind(TfrmDadosGerRel& screen, TButtonFlat* button, std::initializer_list<QKeySequence> keys,
          const std::string& told)
{
    for (const QKeySequence& key : keys) {
        // The screen is the parent: it deletes the shortcut, and Qt's default window context makes
        // the key work wherever the focus is in that window.
        auto* shortcut = new QShortcut(key, &screen);
        // The button's own click: the screen's handler with its checks, through the dispatcher.
        QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->click(); });
    }
    button->SetShortcutText(told);
}

}  // namespace

void AttachReportShortcuts(TfrmDadosGerRel& screen)
{
    // Qt tells the main Enter key (Key_Return) from the keypad's (Key_Enter), so both are bound.
    bind(screen, screen.sbtPreview,
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
         "F5, Ctrl+Enter");
    bind(screen, screen.sbtPrint, {QKeySequence(Qt::CTRL | Qt::Key_P)}, "Ctrl+P");
    bind(screen, screen.sbtReportEdit, {QKeySequence(Qt::CTRL | Qt::Key_E)}, "Ctrl+E");
    bind(screen, screen.sbtConfigImpr, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}, "Ctrl+Shift+P");
    bind(screen, screen.sbtSalvarComo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, "Ctrl+Shift+S");
}

}  // namespace pf

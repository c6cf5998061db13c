/*
 * Keeps a cursor choice for the whole application and mirrors it onto Qt's stack of override
 * cursors. SetCursor records the choice first, then empties the stack, changes its top entry or
 * pushes a first one. Screen() hands out a shared instance, created on the first call.
 */
#include "forms/Screen.h"

#include <QCursor>
#include <QGuiApplication>

namespace pf {
namespace {

Qt::CursorShape shapeOf(TCursor cursor)
{
    switch (cursor) {
    case TCursor::crDefault:
    case TCursor::crArrow: return Qt::ArrowCursor;
    case TCursor::crHourGlass:
    case TCursor::crSQLWait: return Qt::WaitCursor;
    case TCursor::crAppStart: return Qt::BusyCursor;
    case TCursor::crIBeam: return Qt::IBeamCursor;
    case TCursor::crCross: return Qt::CrossCursor;
    case TCursor::crSizeAll: return Qt::SizeAllCursor;
    case TCursor::crSizeNS: return Qt::SizeVerCursor;
    case TCursor::crSizeWE: return Qt::SizeHorCursor;
    case TCursor::crSizeNESW: return Qt::SizeBDiagCursor;
    case TCursor::crSizeNWSE: return Qt::SizeFDiagCursor;
    case TCursor::crUpArrow: return Qt::UpArrowCursor;
    case TCursor::crHandPoint: return Qt::PointingHandCursor;
    case TCursor::crHelp: return Qt::WhatsThisCursor;
    case TCursor::crNo: return Qt::ForbiddenCursor;
    case TCursor::crDrag: return Qt::DragMoveCursor;
    }
    // Reached only by a value outside the enumeration; with no default label, compilers can warn
    // when a new cursor has no case.
    return Qt::ArrowCursor;
}

}  // namespace

void TScreen::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    // Without an application object the choice is recorded but no shape is set.
    if (!qApp) return;
    // One override at most: the stack Qt keeps would otherwise need as many restores as sets.
    if (cursor == TCursor::crDefault) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
    }
}

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

}  // namespace pf

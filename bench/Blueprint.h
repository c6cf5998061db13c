#pragma once
#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

class QWidget;

// A window's widgets as plain Qt would make them: each widget's Qt class, place and text, and the
// font, colours and icon it was given, taken from a window as shown, for a bare program to make
// the same window without our libraries. Qt Widgets only, so that such a program links nothing
// else.
namespace bench {

struct Piece {
    int parent = -1;  // index of the parent piece; -1: the window
    std::string qtClass;
    QRect geometry;
    QString text;
    // Only what was set on the widget itself; empty, it keeps what it inherits.
    QString font;            // QFont::toString of the font as resolved: family found, pixels
    QColor foreground, background;
    QByteArray iconPng;      // the button's icon at its size, as PNG
    QSize iconSize;
};

struct Blueprint {
    std::vector<Piece> pieces;
    QSize windowSize;
    Piece window;  // the font and colours set on the window itself
};

Blueprint BlueprintOf(QWidget* window);
// The pieces made under window, each parent before its children.
void Build(const Blueprint& blueprint, QWidget* window);

// One line per piece, UTF-8; throws std::runtime_error naming the file.
void SaveBlueprint(const Blueprint& blueprint, const std::string& path);
Blueprint LoadBlueprint(const std::string& path);

}  // namespace bench

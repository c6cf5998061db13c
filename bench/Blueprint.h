#pragma once
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

class QWidget;

// A window's widgets as plain Qt would make them: each widget's Qt class, place and text, taken
// from a window as shown, for a bare program to make the same window without our libraries.
// Qt Widgets only, so that such a program links nothing else.
namespace bench {

struct Piece {
    int parent = -1;  // index of the parent piece; -1: the window
    std::string qtClass;
    QRect geometry;
    QString text;
};

struct Blueprint {
    std::vector<Piece> pieces;
    QSize windowSize;
};

Blueprint BlueprintOf(QWidget* window);
// The pieces made under window, each parent before its children.
void Build(const Blueprint& blueprint, QWidget* window);

// One line per piece, UTF-8; throws std::runtime_error naming the file.
void SaveBlueprint(const Blueprint& blueprint, const std::string& path);
Blueprint LoadBlueprint(const std::string& path);

}  // namespace bench

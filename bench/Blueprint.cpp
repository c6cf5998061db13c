/*
 * Copies the look of a Qt window into a list of plain pieces and makes a like tree of widgets from
 * it. BlueprintOf walks the window's descendants, Build replays the list under another window, and
 * SaveBlueprint and LoadBlueprint carry it through a text file in between. A piece is known by its
 * position: parents are named by index and stand before their children, in memory and in the file,
 * so the list must not be reordered.
 */
#include "Blueprint.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <cstring>
#include <map>
#include <stdexcept>

namespace bench {
namespace {

// Climbs from the widget's own class through its bases and returns the first name found in the
// list, so the nearest known ancestor wins whatever the list's order: a QTableView comes out as
// "QFrame".
const char* plainClass(const QMetaObject* meta)
{
    static const char* known[] = {"QRadioButton", "QCheckBox", "QPushButton", "QToolButton", "QLineEdit", "QLabel",
                                  "QGroupBox", "QFrame", "QWidget"};
    for (; meta; meta = meta->superClass())
        for (const char* k : known)
            if (std::strcmp(meta->className(), k) == 0) return k;
    return "QWidget";
}

// The font as found on this machine, so that the bare side asks for it by its real name.
QString resolvedFont(const QWidget* w)
{
    // QFontInfo tells what the font matcher chose, not what was asked for. The size is kept in
    // pixels, so it does not depend on the screen's resolution when the font is made again.
    const QFontInfo info(w->font());
    QFont font(info.family());
    font.setPixelSize(info.pixelSize());
    font.setBold(info.bold());
    font.setItalic(info.italic());
    font.setUnderline(w->font().underline());
    font.setStrikeOut(w->font().strikeOut());
    return font.toString();
}

// Leaves the font and colours empty where the widget merely inherits them, so that the widget made
// from the piece inherits them too.
void recordLook(const QWidget* w, Piece& p)
{
    if (w->testAttribute(Qt::WA_SetFont)) p.font = resolvedFont(w);
    if (w->testAttribute(Qt::WA_SetPalette)) {
        // A button draws its text in another palette role than a label, so the colours are read
        // through the widget's own roles; applyLook writes them through the new widget's.
        p.foreground = w->palette().color(w->foregroundRole());
        p.background = w->palette().color(w->backgroundRole());
    }
}

// The font and colours recordLook found, given to a widget of the bare side.
void applyLook(const Piece& p, QWidget* w)
{
    if (!p.font.isEmpty()) {
        QFont font;
        font.fromString(p.font);
        w->setFont(font);
    }
    if (p.foreground.isValid() || p.background.isValid()) {
        // Starting from the current palette keeps the roles that were not recorded. Without a
        // colour group, setColor sets active, inactive and disabled alike.
        QPalette palette = w->palette();
        if (p.foreground.isValid()) palette.setColor(w->foregroundRole(), p.foreground);
        if (p.background.isValid()) palette.setColor(w->backgroundRole(), p.background);
        w->setPalette(palette);
    }
}

// A class name not listed here becomes a plain QWidget. The parent owns the result.
QWidget* make(const Piece& p, QWidget* parent)
{
    QWidget* w = nullptr;
    if (p.qtClass == "QRadioButton") w = new QRadioButton(p.text, parent);
    else if (p.qtClass == "QCheckBox") w = new QCheckBox(p.text, parent);
    else if (p.qtClass == "QPushButton") w = new QPushButton(p.text, parent);
    else if (p.qtClass == "QToolButton") w = new QToolButton(parent);
    else if (p.qtClass == "QLineEdit") w = new QLineEdit(p.text, parent);
    else if (p.qtClass == "QLabel") w = new QLabel(p.text, parent);
    else if (p.qtClass == "QGroupBox") w = new QGroupBox(p.text, parent);
    else if (p.qtClass == "QFrame") w = new QFrame(parent);
    else w = new QWidget(parent);
    w->setGeometry(p.geometry);
    applyLook(p, w);
    if (!p.iconPng.isEmpty()) {
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QPixmap pixmap;
            pixmap.loadFromData(p.iconPng, "PNG");
            button->setIcon(QIcon(pixmap));
            button->setIconSize(p.iconSize);
        }
    }
    return w;
}

// Renders the icon's normal, off state. A null pixmap leaves the bytes empty, which make takes as
// no icon.
QByteArray pngOf(const QIcon& icon, const QSize& size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(size).save(&buffer, "PNG");
    return bytes;
}

}  // namespace

Blueprint BlueprintOf(QWidget* window)
{
    Blueprint b;
    b.windowSize = window->size();
    recordLook(window, b.window);
    // Where each recorded widget stands in pieces, for its children to look up.
    std::map<QWidget*, int> index;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Dialogs and popups parented to the window are windows of their own, not part of its
        // surface.
        if (w->isWindow()) continue;
        Piece p;
        // A parent missing from the map is either the window itself, stored as -1, or a widget
        // that was left out; in the second case the child is left out too, and so on down. This
        // keeps a parent's index below its child's.
        const auto found = index.find(w->parentWidget());
        p.parent = found == index.end() ? -1 : found->second;
        if (p.parent < 0 && w->parentWidget() != window) continue;  // inside a Qt compound widget
        p.qtClass = plainClass(w->metaObject());
        p.geometry = w->geometry();
        if (auto* l = qobject_cast<QLabel*>(w)) p.text = l->text();
        else if (auto* btn = qobject_cast<QAbstractButton*>(w)) p.text = btn->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) p.text = e->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) p.text = g->title();
        recordLook(w, p);
        if (auto* btn = qobject_cast<QAbstractButton*>(w); btn && !btn->icon().isNull()) {
            p.iconSize = btn->iconSize();
            p.iconPng = pngOf(btn->icon(), p.iconSize);
        }
        // Taken before the push_back, the size is the position this piece is about to get.
        index[w] = static_cast<int>(b.pieces.size());
        b.pieces.push_back(p);
    }
    return b;
}

// Call it before the window is shown: Qt keeps children added to an already visible parent hidden
// until they are shown themselves.
void Build(const Blueprint& blueprint, QWidget* window)
{
    applyLook(blueprint.window, window);
    // Runs parallel to pieces, so a parent index leads straight to its widget. An index not below
    // the child's own would read past the end.
    std::vector<QWidget*> made;
    made.reserve(blueprint.pieces.size());
    for (const Piece& p : blueprint.pieces)
        made.push_back(make(p, p.parent < 0 ? window : made[static_cast<std::size_t>(p.parent)]));
    // Both size() and resize() leave out the window frame, so the client areas match.
    window->resize(blueprint.windowSize);
}

// Lines: "size W H", then "piece PARENT CLASS X Y W H TEXT" with the text's line breaks and
// backslashes escaped, each followed by what was set on it: "font FONT", "colors FG BG" (#rrggbb,
// "-" for none), "icon W H BASE64-PNG".
void SaveBlueprint(const Blueprint& blueprint, const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the blueprint " + path + ": " + file.errorString().toStdString());
    const auto details = [](const Piece& p) {
        QString out;
        if (!p.font.isEmpty()) out += QStringLiteral("font %1\n").arg(p.font);
        if (p.foreground.isValid() || p.background.isValid()) {
            const auto name = [](const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("-"); };
            out += QStringLiteral("colors %1 %2\n").arg(name(p.foreground), name(p.background));
        }
        if (!p.iconPng.isEmpty())
            out += QStringLiteral("icon %1 %2 %3\n")
                       .arg(p.iconSize.width())
                       .arg(p.iconSize.height())
                       .arg(QString::fromLatin1(p.iconPng.toBase64()));
        return out;
    };
    QString out = QStringLiteral("size %1 %2\n").arg(blueprint.windowSize.width()).arg(blueprint.windowSize.height());
    // Must come before the first piece, or the loader would give the window's details to a piece.
    out += details(blueprint.window);
    for (const Piece& p : blueprint.pieces) {
        QString text = p.text;
        // Backslashes go first; otherwise the one added for a line break would itself be doubled.
        text.replace(u'\\', QLatin1String("\\\\")).replace(u'\n', QLatin1String("\\n"));
        // The text is filled in last, so that a "%1" inside it is not taken for a place marker.
        out += QStringLiteral("piece %1 %2 %3 %4 %5 %6 %7\n")
                   .arg(p.parent)
                   .arg(QString::fromStdString(p.qtClass))
                   .arg(p.geometry.x())
                   .arg(p.geometry.y())
                   .arg(p.geometry.width())
                   .arg(p.geometry.height())
                   .arg(text);
        out += details(p);
    }
    // QFile buffers its writes, so a full disk may show only at the flush.
    if (file.write(out.toUtf8()) < 0 || !file.flush())
        throw std::runtime_error("cannot write the blueprint " + path + ": " + file.errorString().toStdString());
}

Blueprint LoadBlueprint(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the blueprint " + path + ": " + file.errorString().toStdString());
    Blueprint b;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // Empty fields are kept, so runs of spaces in a piece's text survive the split and the
        // later join, and an empty text still counts as the eighth field.
        const QStringList f = line.split(u' ');
        // Here and below, a known word with the wrong number of fields matches no case and ends in
        // the throw for unknown lines.
        if (f.value(0) == QLatin1String("size") && f.size() == 3) {
            b.windowSize = QSize(f[1].toInt(), f[2].toInt());
            continue;
        }
        // A detail line belongs to the piece before it, or to the window before any piece.
        Piece& last = b.pieces.empty() ? b.window : b.pieces.back();
        if (f.value(0) == QLatin1String("font") && f.size() >= 2) {
            // Everything after the five characters of "font " is taken whole, since a family name
            // may contain spaces.
            last.font = line.mid(5);
            continue;
        }
        if (f.value(0) == QLatin1String("colors") && f.size() == 3) {
            const auto color = [](const QString& s) { return s == QLatin1String("-") ? QColor() : QColor(s); };
            last.foreground = color(f[1]);
            last.background = color(f[2]);
            continue;
        }
        if (f.value(0) == QLatin1String("icon") && f.size() == 4 && !b.pieces.empty()) {
            last.iconSize = QSize(f[1].toInt(), f[2].toInt());
            last.iconPng = QByteArray::fromBase64(f[3].toLatin1());
            continue;
        }
        if (f.value(0) != QLatin1String("piece") || f.size() < 8)
            throw std::runtime_error("the blueprint " + path + " has a line it does not know: " + line.toStdString());
        Piece p;
        p.parent = f[1].toInt();
        p.qtClass = f[2].toStdString();
        p.geometry = QRect(f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt());
        QString text = f.mid(7).join(u' ');
        QString plain;
        // Undoes the escaping from left to right, taking a backslash together with the character
        // after it: \n becomes a line break, while \\n becomes a backslash and an n. A single
        // backslash at the very end is kept.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\\' && i + 1 < text.size()) {
                plain += text[i + 1] == u'n' ? QChar(u'\n') : text[i + 1];
                ++i;
            } else {
                plain += text[i];
            }
        }
        p.text = plain;
        // Build finds the parent among the widgets already made, so a piece may name neither
        // itself nor a later one. The window's -1 passes.
        if (p.parent >= static_cast<int>(b.pieces.size()))
            throw std::runtime_error("the blueprint " + path + " names a parent after its child");
        b.pieces.push_back(p);
    }
    return b;
}

}  // namespace bench

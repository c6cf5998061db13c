#include "DesktopIdentity.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>

#include <memory>

namespace dgx::host {
namespace {

// The built-in SVG icon, made when its picture is first asked for: the SVG engine and Qt SVG
// load then. X11 asks when a window is created; Wayland takes the icon from the menu entry, and
// the offscreen platform of a batch run never draws it, so there they are not loaded at all.
class BuiltInIcon final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("dgx51200-built-in"); }
    QIconEngine* clone() const override { return new BuiltInIcon; }
    bool isNull() override { return false; }

private:
    const QIcon& icon()
    {
        if (!icon_) icon_ = std::make_unique<QIcon>(QStringLiteral(":/dgx51200/dgx51200.svg"));
        return *icon_;
    }
    std::unique_ptr<QIcon> icon_;
};

}  // namespace

void IdentifyToDesktop()
{
    // Wayland ties a window to its entry by this name, X11 by the window class.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntry));
    // The desktop's theme may draw the icon in its own style; the one built in is there when the
    // theme has none, as when the program runs from its build folder.
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopEntry), QIcon(new BuiltInIcon)));
}

}  // namespace dgx::host

// The host's windows carry the menu entry's name and icon.
#include "DesktopIdentity.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(DesktopIdentity, WindowsGetTheEntrysNameClassAndIcon)
{
    int argc = 1;
    char name[] = "test_host";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(dgx::host::kApplicationName));
    dgx::host::IdentifyToDesktop();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("dgx51200"));
    QWidget window;
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull()) << "Qt's generic icon would be shown";
    const QImage drawn = icon.pixmap(32).toImage();
    ASSERT_FALSE(drawn.isNull()) << "the SVG icon engine (libqt6svg6) did not draw it";
    // The entry's icon has colour in it, where no icon at all is transparent.
    int opaque = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) opaque += qAlpha(drawn.pixel(x, y)) > 0;
    EXPECT_GT(opaque, drawn.width() * drawn.height() / 4);
}

}  // namespace

// The menu entry as shipped: clean for the desktop's own checker, and naming the window class the
// host's windows carry, so that a taskbar ties the running screen to its entry.
#include "Program.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString kEntry = QStringLiteral(DGX_SOURCE_DIR "/packaging/dgx51200.desktop");

QString Key(const QString& text, const QString& key)
{
    const QRegularExpressionMatch m =
        QRegularExpression("^" + key + "=(.*)$", QRegularExpression::MultilineOption).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

TEST(DesktopEntry, PassesDesktopFileValidate)
{
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        GTEST_FAIL() << "desktop-file-validate is missing: run tools/deps (package desktop-file-utils)";
    const dgx::test::ProgramRun run =
        dgx::test::RunProgram(QStringLiteral("desktop-file-validate"), {kEntry}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.All().toStdString();
    EXPECT_EQ(run.All().trimmed(), QString()) << "warnings and hints count too";
}

TEST(DesktopEntry, NamesTheHostsWindowClassAndIcon)
{
    QFile file(kEntry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kEntry.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // X11 takes the window class from the application's name, which the host sets to this.
    EXPECT_EQ(Key(text, QStringLiteral("StartupWMClass")), QStringLiteral("dgx-host"));
    EXPECT_EQ(Key(text, QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0), QStringLiteral("dgx-host"));
    EXPECT_EQ(Key(text, QStringLiteral("Icon")), QStringLiteral("dgx51200"));
}

}  // namespace

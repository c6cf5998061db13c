/*
 * Watches the application from a timer, without blocking its event loop, and drives it to an end:
 * message boxes are printed and rejected, and a screen that stays up long enough is described and
 * closed. Each poll handles one situation and returns, so progress is carried between polls by the
 * candidate window, the quiet count and the three result flags. The flags are never cleared, so
 * one message box or a timeout fails the whole run.
 */
#include "SmokeTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>

namespace dgx::host {
namespace {

constexpr int kPollMs = 100;
// Polls the screen must stay up, untouched by a message, before it counts as shown: its show
// handler and the focus move it starts run first.
constexpr int kSettlePolls = 3;

void say(const QString& line)
{
    // Flushed line by line so that the output gets through at once even when standard output is a
    // pipe.
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QWidget* visibleWindow(bool messageBox)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Looks at plain windows and dialogs only; popups, tooltips and splash screens have other
        // window types and must not be taken for the screen.
        if (!w->isVisible() || !(w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) continue;
        if ((qobject_cast<QMessageBox*>(w) != nullptr) == messageBox) return w;
    }
    return nullptr;
}

void describe(QWidget* screen)
{
    say(QStringLiteral("tela: ") + screen->windowTitle());
    QList<QLineEdit*> fields = screen->findChildren<QLineEdit*>();
    // Sorted by object name so that the listing does not depend on the order in which the fields
    // were created.
    std::sort(fields.begin(), fields.end(),
              [](const QLineEdit* a, const QLineEdit* b) { return a->objectName() < b->objectName(); });
    // Names starting with qt_ belong to line edits that Qt creates inside its own widgets, such as
    // spin boxes.
    for (const QLineEdit* field : fields)
        if (!field->objectName().isEmpty() && !field->objectName().startsWith(u"qt_"))
            say(QStringLiteral("campo %1 = %2").arg(field->objectName(), field->text()));
}

}  // namespace

SmokeTest::SmokeTest(int timeoutMs) : timeoutMs_(timeoutMs)
{
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(kPollMs);
}

void SmokeTest::poll()
{
    // Message boxes are handled before the screen, and each one restarts the settling count, so a
    // screen is described only after a stretch of polls without a box.
    if (auto* box = qobject_cast<QMessageBox*>(visibleWindow(true))) {
        say(QStringLiteral("mensagem: ") + box->text());
        messageShown_ = true;
        quietPolls_ = 0;
        box->reject();
        return;
    }
    QWidget* screen = visibleWindow(false);
    // Applies only until a screen has been described. Polling goes on after the timeout, so a
    // screen that comes up late is still closed and the host can return, but the run stays failed.
    if (clock_.elapsed() > timeoutMs_ && !screenShown_) {
        if (!timedOut_) say(QStringLiteral("nenhuma tela apareceu em %1 ms").arg(timeoutMs_));
        timedOut_ = true;
        if (screen) screen->close();
        return;
    }
    if (!screen) return;
    // The pointer clears itself when the window is destroyed, so a new window at the same address
    // is not mistaken for the old one.
    if (screen != candidate_) {
        candidate_ = screen;
        quietPolls_ = 0;
        return;
    }
    // The poll that first sees the screen only records it; the third one after that gets past this
    // line, about 300 ms later at 100 ms a poll.
    if (++quietPolls_ < kSettlePolls) return;
    describe(screen);
    screenShown_ = true;
    // If the screen refuses to close, it is taken as a new candidate at the next poll and closed
    // again after settling.
    candidate_ = nullptr;
    screen->close();
}

}  // namespace dgx::host

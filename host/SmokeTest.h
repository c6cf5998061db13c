#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace dgx::host {

// The installation check behind --smoke-test: once the screen has come up and settled, writes
// its title and the texts of its fields to standard output and closes it, so the host returns
// by itself. A message box that comes up instead is written out and closed too, and makes the
// check fail; so does a screen that has not come up within the time allowed.
class SmokeTest : public QObject {
public:
    explicit SmokeTest(int timeoutMs);
    // True when a screen came up and was closed with no message box on the way.
    bool Passed() const { return screenShown_ && !messageShown_ && !timedOut_; }

private:
    void poll();

    QTimer timer_;
    QElapsedTimer clock_;
    int timeoutMs_;
    QPointer<QWidget> candidate_;
    int quietPolls_ = 0;
    bool screenShown_ = false;
    bool messageShown_ = false;
    bool timedOut_ = false;
};

}  // namespace dgx::host

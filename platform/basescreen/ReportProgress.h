#pragma once
#include "core/Api.h"
#include "core/Exceptions.h"

#include <QElapsedTimer>
#include <QProgressDialog>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

class QThread;

namespace pf {

// The end of a report action or export that the user cancelled: a silent abort (so whatever
// does not look for it ends quietly) that carries the one line telling what was cancelled
// ("Exportação para PDF cancelada."), Windows-1252.
class PF_API ReportCancelled : public EAbort {
public:
    explicit ReportCancelled(std::string notice) : notice_(std::move(notice)) {}
    const std::string& Notice() const { return notice_; }

private:
    std::string notice_;
};

// The modal progress window of a report action. While it shows, the windows under it take no
// input, and the work goes in steps between which it handles its events, Cancel among them, or
// on a thread of its own while the window waits for it.
class PF_API ReportProgress {
public:
    ReportProgress(QWidget* parent, const std::string& title);

    // Starts a step of the work: what is being done, and the line that tells the user that they
    // cancelled it. Shows the window and lets it paint.
    void Stage(const std::string& doing, const std::string& cancelNotice);
    // done of total. Shows it and handles the window's events when they are due (every 30 ms),
    // so that a Cancel is seen at once; false once the user has cancelled.
    bool Step(std::size_t done, std::size_t total);
    bool Cancelled() const { return dialog_.wasCanceled(); }
    // Ends the action for the cancel of the running stage.
    [[noreturn]] void EndCancelled() const;

    // Starts worker and handles events until it has finished (true) or the user has cancelled
    // (false, at once if they already had: the worker has been started and may still run; ending
    // it is the caller's). done, when given, is asked every 50 ms for the bar (done of total).
    bool Wait(QThread& worker, const std::function<std::pair<std::size_t, std::size_t>()>& done = {});

    void Close();
    QProgressDialog& Dialog() { return dialog_; }

private:
    void showBar(std::size_t done, std::size_t total);

    QProgressDialog dialog_;
    std::string cancelNotice_;
    QElapsedTimer sinceEvents_;
};

}  // namespace pf

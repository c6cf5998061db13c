#include "basescreen/ReportProgress.h"

#include "core/Cp1252.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace pf {
namespace {

// The longest the window goes without handling its events while work runs in steps.
constexpr qint64 kEventsEveryMs = 30;
// How often the bar follows work on another thread, and a cancel is looked for.
constexpr int kBarEveryMs = 50;

}  // namespace

ReportProgress::ReportProgress(QWidget* parent, const std::string& title) : dialog_(parent)
{
    dialog_.setObjectName(QStringLiteral("frmReportProgress"));
    dialog_.setWindowTitle(toQString(title));
    dialog_.setCancelButtonText(QStringLiteral("Cancelar"));
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(0);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setRange(0, 0);
    sinceEvents_.start();
}

void ReportProgress::Stage(const std::string& doing, const std::string& cancelNotice)
{
    cancelNotice_ = cancelNotice;
    // A cancelled window stays hidden: showing it again would ask for a second Cancel.
    if (dialog_.wasCanceled()) return;
    dialog_.setRange(0, 0);  // busy, until the stage says how far it is
    dialog_.setLabelText(toQString(doing));
    dialog_.show();
    QCoreApplication::processEvents();
    sinceEvents_.restart();
}

void ReportProgress::showBar(std::size_t done, std::size_t total)
{
    if (dialog_.wasCanceled()) return;
    if (dialog_.maximum() != 1000) dialog_.setRange(0, 1000);
    const int value = total ? static_cast<int>(1000.0 * static_cast<double>(done) / static_cast<double>(total)) : 1000;
    // A new value makes the modal window handle its events, the Cancel button among them.
    if (value != dialog_.value()) dialog_.setValue(value);
}

bool ReportProgress::Step(std::size_t done, std::size_t total)
{
    if (dialog_.wasCanceled()) return false;
    // The bar and the events when they are due: a bar painted at every page of a long report
    // costs more than the pages' text.
    if (sinceEvents_.elapsed() < kEventsEveryMs) return true;
    showBar(done, total);
    QCoreApplication::processEvents();
    sinceEvents_.restart();
    return !dialog_.wasCanceled();
}

void ReportProgress::EndCancelled() const { throw ReportCancelled(cancelNotice_); }

bool ReportProgress::Wait(QThread& worker, const std::function<std::pair<std::size_t, std::size_t>()>& done)
{
    if (dialog_.wasCanceled()) {
        // Started all the same, so that the caller has one case to end: a worker under way.
        worker.start();
        return false;
    }
    QEventLoop loop;
    // The worker's end reaches this thread as a queued call: the loop quits even when the
    // worker is done before the loop runs.
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog_, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    // The bar follows the worker; a cancel that came without the signal (a program's call of
    // the window's cancel()) is seen too.
    QTimer bar;
    QObject::connect(&bar, &QTimer::timeout, &loop, [&] {
        if (dialog_.wasCanceled()) {
            loop.quit();
        } else if (done) {
            const auto [d, total] = done();
            showBar(d, total);
        }
    });
    bar.start(kBarEveryMs);
    worker.start();
    loop.exec();
    sinceEvents_.restart();
    if (dialog_.wasCanceled()) return false;
    // Told just before its end: what is left of it is a moment.
    worker.wait();
    return true;
}

void ReportProgress::Close()
{
    dialog_.reset();
    dialog_.hide();
}

}  // namespace pf

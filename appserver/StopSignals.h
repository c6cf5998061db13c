#pragma once
#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace appserver {

// SIGTERM (the service manager's stop) and SIGINT (Ctrl-C) as events of the main thread's loop,
// so that the server can finish the replies under way instead of dying in the middle of them.
// One instance at a time; the default actions come back when it goes.
class StopSignals : public QObject {
public:
    // Called in the main thread with the signal's name and how many stop signals came so far.
    using Handler = std::function<void(const char* signal, int count)>;
    explicit StopSignals(Handler handler);
    ~StopSignals() override;

private:
    void Arrived();

    Handler handler_;
    QSocketNotifier* notifier_ = nullptr;
    int count_ = 0;
};

}  // namespace appserver

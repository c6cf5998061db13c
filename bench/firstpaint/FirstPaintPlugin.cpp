// The cold start's common stopwatch: a Qt plugin that both sides load the same way (Qt loads it
// while it starts the application, when QT_QPA_GENERIC_PLUGINS names it), so that dgx-host and
// the bare program are timed alike without a line of timing code in either. At the first turn
// of the event loop after any window's first paint it writes, on descriptor 3, the monotonic
// clock in nanoseconds, the shared libraries mapped at that moment and the window's title (so
// that a message box painted first is told apart from the screen), then ends the process at
// once: what comes after the first paint is not part of the figure. With DGX_FIRST_PAINT_LIST
// set it also writes those libraries' paths on standard error.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kReportFd = 3;

// Distinct shared objects in the process's mappings.
int librariesMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return -1;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0) continue;
        const QByteArray path = line.mid(slash);
        if (path.contains(".so")) files.insert(path);
    }
    if (qEnvironmentVariableIsSet("DGX_FIRST_PAINT_LIST"))
        for (const QByteArray& path : files) std::fprintf(stderr, "mapped %s\n", path.constData());
    return static_cast<int>(files.size());
}

class FirstPaint : public QObject {
public:
    FirstPaint() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (done_ || event->type() != QEvent::Paint) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->window()->isVisible()) return false;
        done_ = true;
        const QByteArray title = widget->window()->windowTitle().toUtf8();
        // The window and its children paint in one go: the next turn of the loop comes after all.
        QTimer::singleShot(0, [title] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
            const std::string line = std::to_string(ns) + " " + std::to_string(librariesMapped()) + " " + title.toStdString() + "\n";
            if (write(kReportFd, line.data(), line.size()) < 0) std::perror("first paint probe");
            _exit(0);
        });
        return false;
    }

private:
    bool done_ = false;
};

class FirstPaintPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "firstpaint.json")
public:
    QObject* create(const QString&, const QString&) override { return new FirstPaint; }
};

}  // namespace

#include "FirstPaintPlugin.moc"

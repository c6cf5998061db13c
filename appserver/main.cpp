#include "AppServer.h"
#include "network/Health.h"
#include "Settings.h"

#include <QCoreApplication>

#include <cstdio>

// Long enough for a loaded server, short against a load balancer's check interval.
constexpr int kCheckTimeoutMs = 5000;

int main(int argc, char* argv[])
{
    // Every thread of the server waits in Qt's own poll loop rather than in glib's: a call then
    // costs a worker one poll, its read and its write, without glib's sources prepared, checked
    // and dispatched around them. Read by Qt when it makes each thread's loop, so set first.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("appserver");
    QCoreApplication::setApplicationVersion(DGX_VERSION);
    appserver::Command command;
    try {
        command = appserver::ParseCommand(app.arguments(), QProcessEnvironment::systemEnvironment());
    } catch (const appserver::SettingsError& e) {
        std::fprintf(stderr, "appserver: %s\n", e.what());
        return 1;
    }
    switch (command.action) {
    case appserver::Command::Action::Help:
        std::fputs(appserver::HelpText().toUtf8().constData(), stdout);
        return 0;
    case appserver::Command::Action::Version:
        std::printf("appserver %s\n", DGX_VERSION);
        return 0;
    case appserver::Command::Action::Check: {
        const appserver::HealthResult health = appserver::CheckHealth(command.checkAddress, kCheckTimeoutMs);
        std::fprintf(health.healthy ? stdout : stderr, "appserver: %s\n", health.detail.toUtf8().constData());
        return health.healthy ? 0 : 1;
    }
    default:
        return appserver::Run(command);
    }
}

#include "AppServer.h"
#include "Settings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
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
    default:
        return appserver::Run(command);
    }
}

#include "AppServer.h"

#include "network/Admission.h"
#include "database/DatabaseSetup.h"
#include "network/Listener.h"
#include "Log.h"
#include "network/WorkerPool.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QThread>

#include <cstdio>

namespace appserver {
namespace {

QHostAddress Resolve(const QString& host)
{
    QHostAddress address;
    if (address.setAddress(host)) return address;
    const QHostInfo info = QHostInfo::fromName(host);
    return info.addresses().isEmpty() ? QHostAddress() : info.addresses().first();
}

int Serve(const Settings& settings)
{
    const QHostAddress address = Resolve(settings.host);
    if (address.isNull()) {
        LogLine("setting host: " + settings.host.toStdString() + " is no address of this machine");
        return 2;
    }
    std::shared_ptr<const Admission> admission;
    try {
        admission = LoadAdmission(settings);
    } catch (const SettingsError& e) {
        LogLine(e.what());
        return 2;
    }
    LogLine("admission: " + DescribeAdmission(settings, *admission));
    const int threads = settings.workers > 0 ? settings.workers : std::max(1, QThread::idealThreadCount());
    auto gate = std::make_shared<ConnectionGate>(!IsLocalOnly(settings.host), settings.maxUnopened,
                                                 settings.maxUnopenedPerPeer, settings.trustedBalancers);
    WorkerPool pool(settings, threads, admission, gate);
    Listener listener(pool, gate);
    if (!listener.listen(address, static_cast<quint16>(settings.port))) {
        LogLine("cannot listen on " + settings.host.toStdString() + ":" + std::to_string(settings.port) +
                ": " + listener.errorString().toStdString() + " (settings host and port)");
        return 2;
    }
    LogLine("serving with " + std::to_string(pool.Size()) + " worker threads");
    // The one line on standard output: whoever started us waits for it.
    std::printf("listening on %s:%u\n", listener.serverAddress().toString().toUtf8().constData(),
                static_cast<unsigned>(listener.serverPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}  // namespace

int Run(const Command& command)
{
    for (const QString& file : command.settingsFiles) LogLine("settings from " + file.toStdString());
    try {
        if (command.action == Command::Action::SeedLarge) {
            LogLine(SeedLargeDatabase(command.settings, command.seedClients));
            return 0;
        }
        LogLine("database: " + PrepareDatabase(command.settings));
    } catch (const DbError& e) {
        LogLine(std::string("database not usable: ") + e.what());
        return 1;
    }
    return Serve(command.settings);
}

}  // namespace appserver

/*
 * Starts the server or seeds a large database, and reports the outcome as an exit status. Run
 * first plans address and admission, then prepares the database; Serve then builds the worker pool
 * and the listener and stays in the service loop. Seeding skips both the planning and the serving.
 */
#include "AppServer.h"

#include "network/Admission.h"
#include "database/DatabaseSetup.h"
#include "network/Listener.h"
#include "Log.h"
#include "ServiceLoop.h"
#include "network/WorkerPool.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QThread>

#include <cstdio>

namespace appserver {
namespace {

// A literal address is taken without a name lookup; otherwise the first address found for the name
// is used, and a null one is returned if there is none.
QHostAddress Resolve(const QString& host)
{
    QHostAddress address;
    if (address.setAddress(host)) return address;
    const QHostInfo info = QHostInfo::fromName(host);
    return info.addresses().isEmpty() ? QHostAddress() : info.addresses().first();
}

// What serving needs besides the database, read and checked before the database is touched:
// a setting that refuses the start must not leave a database created and seeded behind.
struct ServingPlan {
    QHostAddress address;
    // Stays null when planning fails, which is the sign Run tests before returning 2.
    std::shared_ptr<const Admission> admission;
};

// Empty admission when the settings cannot be served; the reason is logged.
ServingPlan PlanServing(const Settings& settings)
{
    ServingPlan plan;
    plan.address = Resolve(settings.host);
    if (plan.address.isNull()) {
        LogLine("setting host: " + settings.host.toStdString() + " is no address of this machine");
        return plan;
    }
    try {
        plan.admission = LoadAdmission(settings);
    } catch (const SettingsError& e) {
        LogLine(e.what());
        return plan;
    }
    LogLine("admission: " + DescribeAdmission(settings, *plan.admission));
    return plan;
}

int Serve(const Settings& settings, const ServingPlan& plan)
{
    // Zero or a negative setting means as many threads as the machine reports: workers 0 where Qt
    // reports 8 gives 8, and the count is never below 1.
    const int threads = settings.workers > 0 ? settings.workers : std::max(1, QThread::idealThreadCount());
    auto gate = std::make_shared<ConnectionGate>(!IsLocalOnly(settings.host), settings.maxUnopened,
                                                 settings.maxUnopenedPerPeer, settings.trustedBalancers);
    WorkerPool pool(settings, threads, plan.admission, gate);
    // Declared after the pool it refers to, so it is destroyed first; both share the one gate.
    Listener listener(pool, gate);
    if (!listener.Listen(plan.address, static_cast<quint16>(settings.port))) {
        LogLine("cannot listen on " + settings.host.toStdString() + ":" + std::to_string(settings.port) +
                ": " + listener.errorString().toStdString() + " (settings host and port)");
        return 2;
    }
    LogLine("serving with " + std::to_string(pool.Size()) + " worker threads");
    const std::string address =
        listener.serverAddress().toString().toStdString() + ":" + std::to_string(listener.serverPort());
    // The one line on standard output: whoever started us waits for it.
    std::printf("listening on %s\n", address.c_str());
    // Output to a pipe is buffered in blocks, so without the flush the waiting process might not
    // see the line while the server runs.
    std::fflush(stdout);
    return RunServiceLoop(settings, pool, listener, address);
}

}  // namespace

int Run(const Command& command)
{
    for (const QString& file : command.settingsFiles) LogLine("settings from " + file.toStdString());
    ServingPlan plan;
    // Seeding opens no port, so unusable network settings do not stop it.
    if (command.action != Command::Action::SeedLarge) {
        plan = PlanServing(command.settings);
        if (!plan.admission) return 2;
    }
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
    return Serve(command.settings, plan);
}

}  // namespace appserver

/*
 * Makes the build's Debian packages with cpack when the build has changed, and unpacks the client
 * and server packages into a scratch root for the running test program. The first call to Get does
 * the work: under a lock file it compares a fingerprint of the build with the one stored beside
 * the packages, runs cpack if they differ, then finds the four packages and extracts two. A step
 * that fails throws, so no half-made tree is handed out.
 */
#include "InstalledTree.h"

#include "Program.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>

#include <stdexcept>

namespace dgx::test {
namespace {

const QString kBuild = QStringLiteral(DGX_BUILD_DIR);

// What the packages are made of, as names, sizes and times: a change of any means new packages.
QByteArray BuildFingerprint()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files = {kBuild + QStringLiteral("/bin/dgx-host"), kBuild + QStringLiteral("/bin/appserver")};
    for (const char* folder : {"lib", "share", "packaging"}) {
        QDirIterator it(kBuild + u'/' + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    // Directory iteration has no promised order, and the hash depends on order, so the same build
    // must give the same list.
    files.sort();
    for (const QString& path : files) {
        const QFileInfo file(path);
        hash.addData(QStringLiteral("%1 %2 %3\n")
                         .arg(path)
                         .arg(file.size())
                         .arg(file.lastModified().toMSecsSinceEpoch())
                         .toUtf8());
    }
    // The settings cpack runs with, and the script it runs on the packages it made.
    for (const QString& path : {kBuild + QStringLiteral("/CPackConfig.cmake"),
                                QStringLiteral(DGX_SOURCE_DIR "/packaging/RepairDebugPackages.cmake")}) {
        QFile config(path);
        if (config.open(QIODevice::ReadOnly)) hash.addData(config.readAll());
    }
    return hash.result().toHex();
}

// An unreadable file reads as empty text, so a missing stamp never equals the 64 hex digits of a
// fingerprint and leads to a new cpack run.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Any code but 0 fails, including the -1 of a program that never started, crashed or was killed.
void Require(const ProgramRun& run, const QString& step)
{
    if (run.exitCode != 0)
        throw std::runtime_error((step + QStringLiteral(" failed (%1):\n").arg(run.exitCode) + run.All()).toStdString());
}

QString OnlyFile(const QString& folder, const QString& pattern)
{
    const QStringList found = QDir(folder).entryList({pattern}, QDir::Files);
    if (found.size() != 1)
        throw std::runtime_error(("expected one " + pattern + " in " + folder + ", found: " + found.join(u' '))
                                     .toStdString());
    return folder + u'/' + found.first();
}

}  // namespace

const InstalledTree& InstalledTree::Get()
{
    // If the constructor throws, the static stays uninitialised and the next call to Get tries
    // again.
    static const InstalledTree tree;
    return tree;
}

InstalledTree::InstalledTree()
{
    const QString cache = kBuild + QStringLiteral("/tests/install/packages");
    QDir().mkpath(cache);
    const QProcessEnvironment env = CleanEnvironment(QDir::tempPath());
    {
        // One test program makes the packages; the others wait for them.
        QLockFile lock(cache + QStringLiteral("/.lock"));
        // This must exceed the longest time the lock is held, since a waiter may take over a stale
        // one: cpack alone may run 300000 ms, five minutes, against ten here.
        lock.setStaleLockTime(10 * 60 * 1000);
        if (!lock.lock()) throw std::runtime_error("cannot lock " + cache.toStdString());
        const QByteArray fingerprint = BuildFingerprint();
        const QString stamp = cache + QStringLiteral("/fingerprint");
        if (ReadAll(stamp).toUtf8() != fingerprint) {
            QDir(cache + QStringLiteral("/out")).removeRecursively();
            // The stamp goes before cpack starts and returns only after it succeeds, so an
            // interrupted run leaves none and the next program starts afresh.
            QFile::remove(stamp);
            // Uncompressed, the packages are made in half the time and hold the same files; the
            // packages of a build under /usr are the ones shipped, and lintian judges them as made.
            QStringList arguments = {"-G", "DEB", "--config", kBuild + "/CPackConfig.cmake", "-B", cache + "/out"};
            if (QStringLiteral(DGX_INSTALL_PREFIX) != QStringLiteral("/usr"))
                arguments << "-D" << "CPACK_DEBIAN_COMPRESSION_TYPE=none";
            Require(RunProgram(QStringLiteral(DGX_CPACK), arguments, env, 300000), "cpack");
            QFile out(stamp);
            // The fingerprint is taken again because the stamp must describe the build as cpack
            // leaves it.
            if (!out.open(QIODevice::WriteOnly) || out.write(BuildFingerprint()) < 0)
                throw std::runtime_error("cannot write " + stamp.toStdString());
        }
    }
    // The underscore right after the name keeps the patterns apart: "dgx51200-client_*" does not
    // match "dgx51200-client-dbgsym_...".
    clientDeb_ = OnlyFile(cache + QStringLiteral("/out"), QStringLiteral("dgx51200-client_*.deb"));
    serverDeb_ = OnlyFile(cache + QStringLiteral("/out"), QStringLiteral("dgx51200-appserver_*.deb"));
    clientDebugDeb_ = OnlyFile(cache + QStringLiteral("/out"), QStringLiteral("dgx51200-client-dbgsym_*.ddeb"));
    serverDebugDeb_ = OnlyFile(cache + QStringLiteral("/out"), QStringLiteral("dgx51200-appserver-dbgsym_*.ddeb"));
    if (!root_.isValid()) throw std::runtime_error("no scratch folder for the installed tree");
    for (const QString& deb : {clientDeb_, serverDeb_})
        Require(RunProgram(QStringLiteral("dpkg-deb"), {"-x", deb, root_.path()}, env), "dpkg-deb -x " + deb);
}

}  // namespace dgx::test

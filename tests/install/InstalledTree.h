#pragma once
#include <QString>
#include <QTemporaryDir>

namespace dgx::test {

// The two Debian packages made from this build (and their debug-symbol packages), unpacked into a scratch root as dpkg would
// lay them out (without running their maintainer scripts).
//
// The packages are made once and kept in the build folder until the build's outputs change,
// so the test programs of this folder share them; each program unpacks its own root.
class InstalledTree {
public:
    // Throws std::runtime_error with cpack's or dpkg-deb's words when a step fails.
    static const InstalledTree& Get();

    QString ClientDeb() const { return clientDeb_; }
    QString ServerDeb() const { return serverDeb_; }
    // Their debug symbols, by build ID, in a package of each.
    QString ClientDebugDeb() const { return clientDebugDeb_; }
    QString ServerDebugDeb() const { return serverDebugDeb_; }
    // An installed path (e.g. "/usr/bin/dgx-host") inside the scratch root.
    QString Path(const QString& installedPath) const { return root_.path() + installedPath; }
    QString Root() const { return root_.path(); }

private:
    InstalledTree();
    QTemporaryDir root_;
    QString clientDeb_;
    QString serverDeb_;
    QString clientDebugDeb_;
    QString serverDebugDeb_;
};

}  // namespace dgx::test

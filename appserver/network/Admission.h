#pragma once
#include "Settings.h"

#include <QByteArray>
#include <QSslConfiguration>

#include <memory>
#include <string>
#include <vector>

namespace appserver {

// Who may connect. On the loopback address (127.0.0.1, ::1) the wire is plain and open, as the
// machine's own users are. On any other address every connection must speak TLS and open with
// a known token, unless trusted_network says the network itself is trusted.
struct Admission {
    bool tls = false;
    QSslConfiguration tlsConfig;          // the server's certificate and key
    std::vector<QByteArray> tokenHashes;  // SHA-256 of each accepted token

    bool TokenRequired() const { return tls && !tokenHashes.empty(); }
    // Compares with every known hash in full, so the time taken tells nothing of how close
    // a guess was.
    bool Accepts(const std::string& token) const;
};

// Reads the certificate, key and token hashes the settings name. Throws SettingsError naming
// the setting when they are missing or unusable for the address to listen on.
std::shared_ptr<const Admission> LoadAdmission(const Settings& settings);
// The address counts as this machine only (no other host can reach it).
bool IsLocalOnly(const QString& host);
// One line for the start-up log; names files, never their contents.
std::string DescribeAdmission(const Settings& settings, const Admission& admission);

}  // namespace appserver

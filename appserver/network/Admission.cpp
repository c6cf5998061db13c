/*
 * Decides from the settings how clients may connect, and checks the tokens they give.
 * LoadAdmission refuses unusable combinations of settings, then reads the certificate, key and
 * token hashes into an Admission that is handed out as const. A session reads its tls flag to
 * choose between plain and TLS, and calls Accepts on an open request when TokenRequired says so.
 * DescribeAdmission puts the outcome into words and expects the same settings that LoadAdmission
 * was given.
 */
#include "network/Admission.h"

#include "Log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>

namespace appserver {
namespace {

// The key is the setting's name, there for the error text. An empty file is no error here; the
// callers judge the content.
QByteArray ReadFile(const QString& path, const char* key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("setting %1: cannot read %2 (%3)")
                                .arg(key, path, file.errorString())
                                .toStdString());
    return file.readAll();
}

std::vector<QByteArray> ReadTokenHashes(const QString& path)
{
    std::vector<QByteArray> hashes;
    int lineNumber = 0;
    for (const QByteArray& raw : ReadFile(path, "token_hashes_file").split('\n')) {
        // Blank and comment lines count too, so the number in the error matches what an editor
        // shows.
        ++lineNumber;
        // Trimming also takes off the carriage return of CRLF line ends.
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        // Two characters make a byte, so 64 give the 32 bytes that Accepts reads from each entry.
        // What follows a space or tab is ignored, so a line printed by sha256sum fits as it is.
        const QByteArray hash = QByteArray::fromHex(line.left(64));
        if (line.size() < 64 || hash.size() != 32 || (line.size() > 64 && line[64] != ' ' && line[64] != '\t'))
            throw SettingsError(QStringLiteral("setting token_hashes_file: line %1 of %2 is no SHA-256 "
                                               "in hexadecimal (make one with: printf %s TOKEN | sha256sum)")
                                    .arg(lineNumber)
                                    .arg(path)
                                    .toStdString());
        hashes.push_back(hash);
    }
    // An empty list would make TokenRequired false and let clients in without a token, so a file
    // of comments alone is an error.
    if (hashes.empty())
        throw SettingsError("setting token_hashes_file: " + path.toStdString() + " holds no token hash");
    return hashes;
}

}  // namespace

bool IsLocalOnly(const QString& host)
{
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

bool Admission::Accepts(const std::string& token) const
{
    if (token.empty()) return false;
    // fromRawData wraps the token without a copy; the hash is finished while the token still
    // exists.
    const QByteArray given =
        QCryptographicHash::hash(QByteArray::fromRawData(token.data(), static_cast<qsizetype>(token.size())),
                                 QCryptographicHash::Sha256);
    unsigned match = 0;
    for (const QByteArray& known : tokenHashes) {
        // Collects the bits in which the two hashes differ: 0x5A against 0x5B leaves 1, which no
        // later byte can clear, so 0 at the end means that all 32 bytes agree.
        unsigned difference = 0;
        for (int i = 0; i < 32; ++i)
            difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(known[i]);
        match |= static_cast<unsigned>(difference == 0);
    }
    return match != 0;
}

std::shared_ptr<const Admission> LoadAdmission(const Settings& settings)
{
    auto admission = std::make_shared<Admission>();
    const bool guarded = !IsLocalOnly(settings.host) && !settings.trustedNetwork;
    if (guarded && (settings.tlsCert.isEmpty() || settings.tlsKey.isEmpty() || settings.tokenHashesFile.isEmpty()))
        throw SettingsError("setting host: " + settings.host.toStdString() +
                            " can be reached from other machines, which then must use TLS and a token: "
                            "set tls_cert, tls_key and token_hashes_file (or trusted_network=true when "
                            "the network itself is trusted)");
    // A guarded address has both by now, so this catches half a pair on a local or trusted one.
    // After it, an empty tls_cert means an empty tls_key too.
    if (settings.tlsCert.isEmpty() != settings.tlsKey.isEmpty())
        throw SettingsError("settings tls_cert and tls_key go together: set both or neither");
    if (settings.tlsCert.isEmpty()) {
        // TokenRequired is false without TLS, so the hashes would go unused; the setting is
        // refused instead of silently ignored.
        if (!settings.tokenHashesFile.isEmpty())
            throw SettingsError("setting token_hashes_file: tokens are only taken over TLS; set tls_cert and tls_key");
        return admission;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(ReadFile(settings.tlsCert, "tls_cert"));
    if (chain.isEmpty())
        throw SettingsError("setting tls_cert: " + settings.tlsCert.toStdString() + " holds no PEM certificate");
    const QSslKey key(ReadFile(settings.tlsKey, "tls_key"), QSsl::Rsa);
    // The file is tried as EC only when it gave no RSA key. No passphrase is passed, so an
    // encrypted key counts as none.
    const QSslKey ecKey = key.isNull() ? QSslKey(ReadFile(settings.tlsKey, "tls_key"), QSsl::Ec) : QSslKey();
    if (key.isNull() && ecKey.isNull())
        throw SettingsError("setting tls_key: " + settings.tlsKey.toStdString() +
                            " holds no unencrypted PEM RSA or EC private key");
    // Warns without stopping the start: mode 0640 gives the line, 0600 does not.
    if (QFileInfo(settings.tlsKey).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        LogLine("warning: the private key " + settings.tlsKey.toStdString() +
                " can be read by other users; chmod 600 it");
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key.isNull() ? ecKey : key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients prove themselves by token
    config.setProtocol(QSsl::TlsV1_2OrLater);
    admission->tls = true;
    admission->tlsConfig = config;
    // Without a hash file, possible here only on a local or trusted address, TLS encrypts but no
    // token is asked.
    if (!settings.tokenHashesFile.isEmpty()) admission->tokenHashes = ReadTokenHashes(settings.tokenHashesFile);
    return admission;
}

std::string DescribeAdmission(const Settings& settings, const Admission& admission)
{
    // A plain server beyond loopback implies trusted_network, since LoadAdmission throws for it
    // otherwise.
    if (!admission.tls)
        return IsLocalOnly(settings.host) ? "plain connections from this machine only"
                                          : "plain connections, open to all: trusted_network is set";
    std::string text = "TLS with certificate " + settings.tlsCert.toStdString();
    if (admission.TokenRequired())
        text += ", clients must give one of the " + std::to_string(admission.tokenHashes.size()) +
                " tokens of " + settings.tokenHashesFile.toStdString();
    else
        text += ", no client token asked";
    return text;
}

}  // namespace appserver

#pragma once
#include <QTemporaryDir>

#include <string>

namespace dgx::test {

// A throw-away certificate authority with a server certificate it signed for one IP address,
// and a second, unrelated authority, all made by the openssl command in a temporary folder.
class TestCertificates {
public:
    explicit TestCertificates(const std::string& serverAddress);

    std::string CaFile() const { return Path("ca.pem"); }
    std::string OtherCaFile() const { return Path("other-ca.pem"); }
    std::string ServerCert() const { return Path("server.pem"); }
    std::string ServerKey() const { return Path("server.key"); }
    // A file beside the certificates, for the tests' own use.
    std::string Path(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }

private:
    void Openssl(const std::string& arguments) const;
    QTemporaryDir folder_;
};

}  // namespace dgx::test

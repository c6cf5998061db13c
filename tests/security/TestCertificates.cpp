/*
 * Makes the tests' certificates by running the openssl command, each step writing files that a
 * later step or a test reads. The constructor either finishes the whole set or throws.
 */
#include "TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace dgx::test {

TestCertificates::TestCertificates(const std::string& serverAddress)
{
    if (!folder_.isValid()) throw std::runtime_error("TestCertificates: no temporary folder");
    std::ofstream(Path("server.ext")) << "subjectAltName=IP:" << serverAddress << "\n";
    // With -nodes the keys are stored without a passphrase, so no command stops to ask for one.
    const std::string authority = "req -x509 -newkey rsa:2048 -nodes -days 2 -subj ";
    Openssl(authority + "/CN=DGX-test-CA -keyout '" + Path("ca.key") + "' -out '" + CaFile() + "'");
    Openssl(authority + "/CN=DGX-other-CA -keyout '" + Path("other-ca.key") + "' -out '" + OtherCaFile() + "'");
    Openssl("req -newkey rsa:2048 -nodes -subj /CN=" + serverAddress + " -keyout '" + ServerKey() + "' -out '" +
            Path("server.csr") + "'");
    // Has to come last: it signs the request with the first authority's key and adds the IP
    // address from server.ext.
    Openssl("x509 -req -days 2 -in '" + Path("server.csr") + "' -CA '" + CaFile() + "' -CAkey '" + Path("ca.key") +
            "' -CAcreateserial -extfile '" + Path("server.ext") + "' -out '" + ServerCert() + "'");
}

void TestCertificates::Openssl(const std::string& arguments) const
{
    const std::string command = std::string(DGX_OPENSSL) + " " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl failed: " + command);
}

}  // namespace dgx::test

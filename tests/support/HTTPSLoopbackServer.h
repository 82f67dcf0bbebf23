#pragma once
// An HTTPS server on 127.0.0.1 for tests of network code: a test CA of its own and a server certificate
// for "localhost" alone, made at start into a temporary folder that goes with the server. Clients trust
// caFile(); url() names localhost, url(path, "127.0.0.1") an address the certificate does not cover.
// Header only (benchmarks use it too): a program that includes it links cpp-httplib and LocalCloudCertificates.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "Certificates.h"
#include "support/LoopbackServer.h"

namespace NimbravaTest {

// A CA and a server certificate for the hosts, in a temporary folder removed with the object.
class TestCertificates {
public:
    explicit TestCertificates(const std::vector<std::string>& hosts = {"localhost"},
                              const std::string& name = "Nimbrava Test CA") {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbrava-tls-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("test certificates: no temporary folder");
        _folder = pattern;
        std::string error;
        _files = LocalCloud::makeCertificates(_folder, name, hosts, 2, &error);
        if (_files.serverCertificate.empty()) throw std::runtime_error("test certificates: " + error);
    }
    ~TestCertificates() {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const LocalCloud::CertificateFiles& files() const { return _files; }
    const std::string& caFile() const { return _files.caCertificate; }

private:
    std::string _folder;
    LocalCloud::CertificateFiles _files;
};

// The certificates come first: the server reads them when it is made.
class HTTPSLoopbackServer : private TestCertificates, public LoopbackServer {
public:
    HTTPSLoopbackServer()
        : TestCertificates(),
          LoopbackServer(std::make_unique<httplib::SSLServer>(files().serverCertificate.c_str(),
                                                              files().serverKey.c_str()),
                         "https", "localhost") {}

    using TestCertificates::caFile;
};

}  // namespace NimbravaTest

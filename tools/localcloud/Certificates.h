#pragma once
// A certificate authority of its own and a server certificate it signs, for the local cloud service and
// the tests that talk TLS on loopback. EC P-256 keys; PEM files; private keys written 0600.

#include <string>
#include <vector>

namespace LocalCloud {

struct CertificateFiles {
    std::string caCertificate;      // ca.pem
    std::string caKey;              // ca-key.pem
    std::string serverCertificate;  // server.pem
    std::string serverKey;          // server-key.pem
};

// Makes a new CA (named commonName) and a server certificate for the DNS names (and IP addresses written
// as such) in `hosts`, valid for `days`, as files in `folder` (created 0700 when missing). Existing files
// are replaced. Empty paths and *error set on failure.
CertificateFiles makeCertificates(const std::string& folder, const std::string& commonName,
                                  const std::vector<std::string>& hosts, int days, std::string* error);

// The four file paths in `folder`, whether or not they exist.
CertificateFiles certificateFilesIn(const std::string& folder);

}  // namespace LocalCloud

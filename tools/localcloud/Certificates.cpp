/*
 * Makes a certificate authority and a server certificate signed by it, and stores both with their
 * keys as four PEM files. makeCertificates builds everything in memory before it writes, so a
 * failure in making or signing leaves existing files untouched. newCertificate fills in what both
 * certificates share; issuer, extensions and signature follow, the signature last because it
 * covers all the rest.
 */
#include "Certificates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace LocalCloud {

namespace {

// These deleters let the early returns in makeCertificates free whatever was already built.
struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct CertFree { void operator()(X509* cert) const { X509_free(cert); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key newKey() { return Key(EVP_EC_gen("P-256")); }

// Only the parse result counts; the buffer is thrown away, and its 16 bytes are the size of an
// IPv6 address.
bool isAddress(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The context tells OpenSSL where computed values come from: "hash" uses the public key of cert,
// "keyid" the identifier of issuer. X509_add_ext stores a copy, so the extension is freed here
// whether or not it was added.
bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

Cert newCertificate(EVP_PKEY* key, const std::string& commonName, int days) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial fits in 16 bytes; a set bit would need a leading zero byte
    // to stay positive.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // Valid from an hour ago, so a peer whose clock runs a little behind accepts it at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // Widened before multiplying: 24856 days are 2147558400 seconds, more than a 32-bit int holds.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(days) * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

// Written to a temporary file of the mode, then renamed, so a reader never sees half a file.
bool writePEM(const std::string& path, mode_t mode, const std::function<int(FILE*)>& write) {
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    // O_EXCL makes sure the file is created here, so the mode applies from the start and no
    // existing file or link is opened.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    FILE* file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        return false;
    }
    const bool written = write(file) == 1;
    // Closing flushes the buffer, so a full disk may show only now. It runs even after a failed
    // write, to release the descriptor.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

CertificateFiles certificateFilesIn(const std::string& folder) {
    return {folder + "/ca.pem", folder + "/ca-key.pem", folder + "/server.pem", folder + "/server-key.pem"};
}

CertificateFiles makeCertificates(const std::string& folder, const std::string& commonName,
                                  const std::vector<std::string>& hosts, int days, std::string* error) {
    // Each failure leaves through here with four empty paths; error may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return CertificateFiles{};
    };
    // A folder that already exists is used as it is, with its mode unchanged.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail("cannot create " + folder);
    Key caKey = newKey(), serverKey = newKey();
    if (!caKey || !serverKey) return fail("cannot make keys");

    Cert ca = newCertificate(caKey.get(), commonName, days);
    if (!ca) return fail("cannot make the CA certificate");
    // The CA is self-signed: its issuer is its own subject, and its own key signs it below.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    if (!addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
        return fail("cannot sign the CA certificate");

    const std::string serverName = hosts.empty() ? std::string("localhost") : hosts.front();
    Cert server = newCertificate(serverKey.get(), serverName, days);
    if (!server) return fail("cannot make the server certificate");
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    std::string names;
    for (const auto& host : hosts) names += (names.empty() ? "" : ",") + std::string(isAddress(host) ? "IP:" : "DNS:") + host;
    if (names.empty()) names = "DNS:localhost";
    // The authority key identifier is copied from the CA's subject key identifier, so the CA must
    // have its extensions by now.
    if (!addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
        !addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(server.get(), ca.get(), NID_subject_alt_name, names) ||
        !addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0)
        return fail("cannot sign the server certificate");

    const CertificateFiles files = certificateFilesIn(folder);
    // The null cipher writes the key unencrypted, so the 0600 mode is what limits who can read it.
    // The inner lambda holds a bare pointer, which is enough because writePEM calls it before
    // returning.
    auto writeKey = [](EVP_PKEY* key) {
        return [key](FILE* file) { return PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr); };
    };
    auto writeCert = [](X509* cert) { return [cert](FILE* file) { return PEM_write_X509(file, cert); }; };
    if (!writePEM(files.caKey, 0600, writeKey(caKey.get())) ||
        !writePEM(files.serverKey, 0600, writeKey(serverKey.get())) ||
        !writePEM(files.caCertificate, 0644, writeCert(ca.get())) ||
        !writePEM(files.serverCertificate, 0644, writeCert(server.get())))
        return fail("cannot write the certificate files in " + folder);
    return files;
}

}  // namespace LocalCloud

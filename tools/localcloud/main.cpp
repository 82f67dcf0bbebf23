// localcloud [--home DIR] [--port N] [--device-port N] [--test-mode]: the local stand-in of the maker's cloud
// service over HTTPS on 127.0.0.1, and its simulated devices' stream listener. Prints "localcloud listening on
// <port>", then "localcloud devices on <port>", once it serves; stops on SIGTERM or SIGINT and when its parent
// goes away. Its home is <NIMBRAVA_HOME>/localcloud (0700) unless --home says otherwise: settings.json
// (Settings.h), cloud.sqlite (Store.h) and the certificates (ca.pem and server.pem with their keys, made again
// when missing or within a day of expiry; the server's names only localhost).
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "Certificates.h"
#include "DeviceServer.h"
#include "HTTPSServer.h"
#include "Service.h"
#include "Settings.h"
#include "Store.h"

namespace {

constexpr size_t kWorkerThreads = 256;

int fail(const std::string& message) {
    std::fprintf(stderr, "localcloud: %s\n", message.c_str());
    return 1;
}

// The application's home rule: $NIMBRAVA_HOME, else $XDG_DATA_HOME/NimbravaPro, else ~/.local/share/NimbravaPro.
std::string defaultHome() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value ? std::string(value) : std::string();
    };
    std::string base = set("NIMBRAVA_HOME");
    if (base.empty() && !set("XDG_DATA_HOME").empty()) base = set("XDG_DATA_HOME") + "/NimbravaPro";
    if (base.empty() && !set("HOME").empty()) base = set("HOME") + "/.local/share/NimbravaPro";
    return base.empty() ? std::string() : base + "/localcloud";
}

bool makePrivateFolder(const std::string& path, std::string* error) {
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code || ::chmod(path.c_str(), 0700) != 0) {
        *error = "cannot make the folder " + path + ": " + (code ? code.message() : std::strerror(errno));
        return false;
    }
    return true;
}

// A certificate that is missing, unreadable or expires within a day needs making anew.
bool certificateFresh(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!certificate) return false;
    time_t tomorrow = std::time(nullptr) + 24 * 3600;
    const bool fresh = X509_cmp_time(X509_get0_notAfter(certificate), &tomorrow) > 0;
    X509_free(certificate);
    return fresh;
}

}  // namespace

int main(int argc, char** argv) {
    // Stop with the parent: the signal is asked for first, then the parent checked, so a parent gone in
    // between is not missed. A launcher that names itself closes the gap before the first check as well.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 0;
    if (const char* expected = std::getenv("NIMBRAVA_LOCALCLOUD_PARENT"); expected && *expected) {
        if (std::to_string(getppid()) != expected) return 0;
        unsetenv("NIMBRAVA_LOCALCLOUD_PARENT");
    }
    ::umask(077);
    // Password hashes take 16 MiB each: always from their own mappings, so each is given back when freed
    // (glibc would otherwise raise its threshold and keep them in the workers' heaps).
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // A few heaps for all threads: with one a worker (256 of them), what a burst of requests freed stays in the
    // heaps of the workers that served it instead of serving the next requests.
    mallopt(M_ARENA_MAX, 4);

    std::string home;
    int port = -1;
    int devicePort = -1;
    bool testMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (argument == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 0 || value > 65535) return fail("--port takes a number from 0 to 65535");
            port = int(value);
        } else if (argument == "--device-port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 0 || value > 65535) return fail("--device-port takes a number from 0 to 65535");
            devicePort = int(value);
        } else if (argument == "--test-mode") {
            testMode = true;
        } else {
            std::fprintf(stderr, "usage: localcloud [--home DIR] [--port N] [--device-port N] [--test-mode]\n");
            return argument == "--help" ? 0 : 2;
        }
    }
    if (home.empty()) home = defaultHome();
    if (home.empty()) return fail("no home folder: set NIMBRAVA_HOME, XDG_DATA_HOME or HOME");

    std::string error;
    if (!makePrivateFolder(home, &error)) return fail(error);
    LocalCloud::Settings settings;
    bool created = false;
    if (!LocalCloud::loadSettings(home + "/settings.json", &settings, &created, &error)) return fail(error);
    if (port < 0) port = settings.port;
    if (devicePort < 0) devicePort = settings.devicePort;

    const auto files = LocalCloud::certificateFilesIn(home);
    if (!certificateFresh(files.caCertificate) || !certificateFresh(files.serverCertificate) ||
        ::access(files.serverKey.c_str(), R_OK) != 0) {
        if (LocalCloud::makeCertificates(home, "NimbravaPro local cloud CA", {"localhost"}, 825, &error).serverKey.empty())
            return fail("cannot make the certificates: " + error);
    }

    LocalCloud::Store store;
    if (!store.open(home + "/cloud.sqlite", &error)) return fail(error);
    LocalCloud::Service service(store, settings, testMode);
    LocalCloud::DeviceServer devices(store);
    service.setDevices(&devices);
    if (!service.prepare(&error)) return fail(error);

    // Signals go to one thread that stops the server; the others never see them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    signal(SIGPIPE, SIG_IGN);

    LocalCloud::HTTPSServer::Limits limits;
    limits.workers = kWorkerThreads;
    LocalCloud::HTTPSServer server(files.serverCertificate, files.serverKey, limits,
                                   [&service] { service.connectionAccepted(); });
    if (!server.is_valid()) return fail("cannot load the server certificate");
    // Clients keep their connections: a thousand requests go over the few a session opens.
    server.set_keep_alive_max_count(1'000'000);
    server.set_keep_alive_timeout(15);
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(8 * 1024 * 1024 + 1);
    int listening = -1;
    server.set_socket_options([&listening](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (listening < 0) listening = socket;
    });
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port < 0) return fail("cannot listen on 127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    // Room for a hundred clients connecting at once.
    if (listening >= 0) ::listen(listening, 1024);
    // The routes need the port for the addresses they hand out.
    service.install(server, port);

    std::thread([&server, &store, stopping] {
        // Who asked is told: a stop nobody meant (a stale process number, say) is otherwise silent.
        siginfo_t info{};
        int signal;
        while ((signal = sigwaitinfo(&stopping, &info)) < 0 && errno == EINTR) {
        }
        if (signal > 0)
            std::fprintf(stderr, "localcloud: stopping on signal %d from process %d\n", info.si_signo, int(info.si_pid));
        server.stop();
        // Kept connections would hold the workers until they idle out: stop at once instead. Closing the
        // store waits for the statement or transaction under way, so nothing is left half-written.
        store.close();
        std::_Exit(0);
    }).detach();

    devicePort = devices.listen(devicePort, &error);
    if (devicePort < 0) return fail(error);
    service.setDevicePort(devicePort);
    std::thread([&devices] { devices.serve(); }).detach();

    std::printf("localcloud listening on %d\n", port);
    std::printf("localcloud devices on %d\n", devicePort);
    std::fflush(stdout);
    const bool listened = server.listen_after_bind();
    const int listenError = errno;
    // Cloud recordings hold connections the server let go of: they end before it goes.
    service.stopStreams();
    store.close();
    // The library ends its accept loop on an error it does not retry: the service is gone, so say so.
    if (!listened) return fail(std::string("the listener stopped: ") + std::strerror(listenError));
    return 0;
}

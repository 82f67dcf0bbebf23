/*
 * Gives tests temporary folders, a replaceable home, small file helpers and a port that refuses
 * connections. Each folder from makeTemporaryDirectory is entered in one process-wide list that is
 * emptied from disk at exit. ScopedTemporaryHome builds on it, pointing NIMBRAVA_HOME at such a
 * folder and removing it sooner, when the object ends.
 */
#include "support/TestSupport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace NimbravaTest {

// The port is left at 0 so that the system picks a free one, and getsockname then tells which.
int closedLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

namespace {

// Folders a test made and left for the process: they go when it exits, so runs don't fill the disk. A forked
// child that exits leaves them to the parent that made them.
struct MadeFolders {
    pid_t maker = ::getpid();
    std::vector<std::string> paths;
    ~MadeFolders() {
        if (::getpid() != maker) return;
        std::error_code error;
        for (const auto& path : paths) std::filesystem::remove_all(path, error);
    }
};

// Built on first use, so the process that makes the first folder is recorded as the maker.
MadeFolders& madeFolders() {
    static MadeFolders folders;
    return folders;
}

}  // namespace

std::string makeTemporaryDirectory(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so the string afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    madeFolders().paths.push_back(pattern);
    return pattern;
}

ScopedTemporaryHome::ScopedTemporaryHome() : _path(makeTemporaryDirectory()) {
    if (const char* previous = std::getenv("NIMBRAVA_HOME")) _previous = previous;
    setenv("NIMBRAVA_HOME", _path.c_str(), 1);
}

ScopedTemporaryHome::~ScopedTemporaryHome() {
    // An empty string stands for no previous home, so a variable that was set but empty ends up
    // unset.
    if (_previous.empty())
        unsetenv("NIMBRAVA_HOME");
    else
        setenv("NIMBRAVA_HOME", _previous.c_str(), 1);
    std::error_code error;
    std::filesystem::remove_all(_path, error);
}

// A file that can't be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string artifactPath(const std::string& name) {
    const char* folder = std::getenv("NIMBRAVA_ARTIFACTS");
    // An empty variable counts as unset; the fallback is relative to the working directory.
    std::filesystem::path path = folder && *folder ? folder : "artifacts";
    std::filesystem::create_directories(path);
    return (path / name).string();
}

}  // namespace NimbravaTest

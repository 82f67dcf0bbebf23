#pragma once
// What every test binary shares: a fresh application home per process (and per test where asked),
// and the manual clock. No test sleeps; time moves when a test advances the run loop.

#include <string>

namespace NimbravaTest {

// A fresh, empty home folder for the life of the object; the previous home comes back afterwards.
class ScopedTemporaryHome {
public:
    ScopedTemporaryHome();
    ~ScopedTemporaryHome();
    ScopedTemporaryHome(const ScopedTemporaryHome&) = delete;
    ScopedTemporaryHome& operator=(const ScopedTemporaryHome&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
    std::string _previous;
};

// What a once-per-process installer (a library's load hook) gave the first time, kept for the process: later
// calls, in repeated or shuffled runs, get the same, where the installer itself would do nothing again.
template <class Install> const auto& firstInstall(Install install) {
    static const auto kept = install();
    return kept;
}

// Creates a unique folder under the system's temporary folder, removed with all it holds when the process exits.
std::string makeTemporaryDirectory(const std::string& prefix = "nimbrava-test-");
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
// A loopback TCP port with nothing listening on it (taken and let go at once), where connections are refused.
int closedLoopbackPort();
// Where a test leaves a picture for people to look at: <build>/artifacts/<name> (folder created).
std::string artifactPath(const std::string& name);

}  // namespace NimbravaTest

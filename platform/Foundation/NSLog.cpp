/*
 * Formats a message as one stamped line for standard error, or hands the bare text to a handler
 * when one is set. The single logMutex guards both the handler and the writing.
 */
#include "Foundation/NSLog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

#include "Foundation/NSDate.h"

namespace {
std::mutex logMutex;
std::function<void(const std::string&)> logHandler;

std::string prefix() {
    double now = NSDate::date().timeIntervalSince1970();
    double whole = std::floor(now);
    time_t seconds = static_cast<time_t>(whole);
    // floor leaves a fraction from 0 to just under 1, so the field stays within 000 to 999: 12.75
    // gives 750.
    int milliseconds = static_cast<int>((now - whole) * 1000);
    struct tm local {};
    localtime_r(&seconds, &local);
    char stamp[64];
    size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char line[256];
    std::snprintf(line, sizeof line, "%.*s.%03d %s[%d:%ld] ", static_cast<int>(length), stamp, milliseconds,
                  program_invocation_short_name, static_cast<int>(getpid()), static_cast<long>(gettid()));
    return line;
}
}  // namespace

void NSLogMessage(const std::string& text) {
    // Copied under the lock but called after it is released, so a handler may itself log or
    // replace the handler without deadlocking.
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(logMutex);
        handler = logHandler;
    }
    if (handler) {
        handler(text);
        return;
    }
    std::string line = prefix() + text;
    if (line.empty() || line.back() != '\n') line += '\n';
    // Held over the whole loop, since a line may take several partial writes and another thread's
    // text must not land between them.
    std::lock_guard lock(logMutex);
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        // An interrupted write is retried; another error or a zero count drops the rest of the
        // line.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void NimbravaSetLogHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(logMutex);
    logHandler = std::move(handler);
}

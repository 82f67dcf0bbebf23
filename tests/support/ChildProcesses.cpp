/*
 * Forks the children behind a pipe that serves as a starting gate, then waits for them in index
 * order and gathers their exit codes.
 */
#include "support/ChildProcesses.h"

#include <sys/wait.h>
#include <unistd.h>

namespace NimbravaTest {

std::vector<int> runInChildProcesses(int count, const std::function<int(int)>& body, unsigned timeLimitSeconds) {
    // The preset -1 remains for a failed pipe, a failed fork and a child ended by a signal, as
    // only a normal exit overwrites it.
    std::vector<int> codes(static_cast<size_t>(count), -1);
    int gate[2];
    if (::pipe(gate) != 0) return codes;
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            ::alarm(timeLimitSeconds);
            char byte;
            while (::read(gate[0], &byte, 1) > 0) {}  // end of file: every child is forked, go
            ::_exit(body(index));
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (int index = 0; index < count; ++index) {
        int status = 0;
        if (children[size_t(index)] > 0 && ::waitpid(children[size_t(index)], &status, 0) > 0 && WIFEXITED(status))
            codes[size_t(index)] = WEXITSTATUS(status);
    }
    return codes;
}

}  // namespace NimbravaTest

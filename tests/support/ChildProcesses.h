#pragma once
// Real child processes (fork) for tests of what several running copies of the program do to the files
// they share. The children start together, released at once; each is killed (alarm) when it runs past
// the time limit, so a test never hangs on them.

#include <functional>
#include <vector>

namespace NimbravaTest {

// Each child runs body(index) and exits with its answer (0 for success; no test assertions in there).
// The exit codes in index order; -1 for a child that was killed or crashed.
std::vector<int> runInChildProcesses(int count, const std::function<int(int index)>& body,
                                     unsigned timeLimitSeconds = 60);

}  // namespace NimbravaTest

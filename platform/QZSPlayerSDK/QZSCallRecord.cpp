/*
 * Holds one process-wide record, the window connects and the open talk ids, behind a single mutex.
 * Writers change the lists under the lock and readers get copies made while it is held, so a
 * caller can walk its list while other threads go on recording.
 */
#include "QZSPlayerSDK/QZSCallRecord.h"

#include <algorithm>
#include <mutex>

namespace QZSCallRecord {

namespace {

struct Records {
    std::mutex mutex;
    std::vector<Connect> connects;
    std::vector<int> talks;
};

Records& records() {
    // Never destroyed: SDK threads may still stop a talk while the process's statics go.
    static Records* kept = new Records();
    return *kept;
}

}  // namespace

std::vector<Connect> connects() {
    std::lock_guard lock(records().mutex);
    return records().connects;
}

std::vector<int> openTalks() {
    std::lock_guard lock(records().mutex);
    return records().talks;
}

void addConnect(Connect connect) {
    std::lock_guard lock(records().mutex);
    records().connects.push_back(std::move(connect));
}

void clearConnects() {
    std::lock_guard lock(records().mutex);
    records().connects.clear();
}

void talkStarted(int chatId) {
    std::lock_guard lock(records().mutex);
    records().talks.push_back(chatId);
}

void talkStopped(int chatId) {
    std::lock_guard lock(records().mutex);
    auto& talks = records().talks;
    // Stopping 3 in 3, 5, 3 leaves 5; an unknown id changes nothing.
    talks.erase(std::remove(talks.begin(), talks.end(), chatId), talks.end());
}

}  // namespace QZSCallRecord

#pragma once
// Tests: what the application handed the shared SDK's windows beyond the operation names of
// QZSPlayerSDK::connectionRecord: each window connect's device, remote channel and stream, and the talk ids
// startTalk gave that stopTalk has not stopped yet. Kept apart from the SDK's header, so that reading them
// does not touch every user of the SDK. No connect text and no password is kept. Thread-safe.

#include <string>
#include <vector>

namespace QZSCallRecord {

struct Connect {
    int window = 0;
    std::string serial;     // the connect text's "sn" (empty when the text was no JSON object)
    int remoteChannel = 0;
    int stream = 0;         // as passed: 0 the main stream, 1 the sub stream
};

// Every deviceConnect since the last clear, oldest first; QZSPlayerSDK::clearConnectionRecord clears it too.
std::vector<Connect> connects();
// The chat ids given by startTalk and not yet stopped, oldest first.
std::vector<int> openTalks();

// Kept by the SDK.
void addConnect(Connect connect);
void clearConnects();
void talkStarted(int chatId);
void talkStopped(int chatId);

}  // namespace QZSCallRecord

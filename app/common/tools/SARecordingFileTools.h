#pragma once
// The one rule for deleting a recording the player SDK names in its events (a too short one is thrown
// away): the file must lie in the folder of the recording the page started and begin with its prefix, so
// an event naming any other path deletes nothing.

#include <string>

class SARecordingFileTools {
public:
    // file: the path the SDK's event names; startPath: the path the page handed the SDK when it started.
    static bool isOwnRecording(const std::string& file, const std::string& startPath);
};

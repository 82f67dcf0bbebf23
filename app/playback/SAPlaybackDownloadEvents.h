#pragma once

#include <memory>
#include <string>

#include "Foundation/NSDispatch.h"
#include "Foundation/PlistValue.h"

// The player's download events as the device playback pages and the alarm clip pages read them, and the files of
// one download. The SDK reports from its own threads; a page hands each event here and gets it back on the main
// queue, read, and only when it is the page's running download's (`downPlayId`): a stopped download's late
// events, or another page's, are not it.
class SAPlaybackDownloadEvents {
public:
    struct Event {
        enum class Kind { Ignored, Failed, Finished, Progress };
        Kind kind = Kind::Ignored;
        std::string failure;  // Failed: the text of the state
        double percent = 0;   // Progress: the reported percentage, held to 0-100
    };

    // The localisation keys (literals: events keep them) of the texts of states 3, 5 and 6; the alarm video page
    // words them its own way.
    struct FailureKeys {
        const char* create = "tvm_down_creat_fail";
        const char* write = "tvm_down_write_fail";
        const char* memory = "tvm_down_memory_fail";
    };

    // States 1 and 9: the device's "code" as text; 3, 5 and 6: the file could not be made, written or had no
    // room; 7: finished; 8: progress in "result"."percentage". Any other state is ignored.
    static Event read(int state, const NSDictionary& json) { return read(state, json, FailureKeys{}); }
    static Event read(int state, const NSDictionary& json, const FailureKeys& keys);

    template <class Page>
    static void post(const std::weak_ptr<Page>& weak, int playerId, int state, const NSDictionary& json,
                     void (Page::*handle)(const Event&)) {
        post(weak, playerId, state, json, handle, &Page::downPlayId, FailureKeys{}, -1);
    }

    // The same for a page that keeps its running download's id in another member, and counts ids up to `none`
    // as no download (the alarm pages keep 0 for none), with its own failure texts.
    template <class Page>
    static void post(const std::weak_ptr<Page>& weak, int playerId, int state, const NSDictionary& json,
                     void (Page::*handle)(const Event&), int Page::*running, const FailureKeys& keys, int none) {
        dispatch_async(dispatch_get_main_queue(), [weak, playerId, state, json, handle, running, keys, none] {
            auto page = weak.lock();
            if (!page || playerId <= none || playerId != (*page).*running) return;
            const Event event = read(state, json, keys);
            if (event.kind != Event::Kind::Ignored) ((*page).*handle)(event);
        });
    }

    // The fraction to keep: a download no longer running that reports its whole keeps none.
    static double progressOf(const Event& event, bool running) {
        const double fraction = event.percent / 100;
        return !running && fraction == 1 ? 0 : fraction;
    }

    // State 7: the success text when the download was running; else the stopped one's file ("downPath.mp4")
    // goes. True when it was running.
    static bool finished(bool running, const std::string& downPath);

    // This download's files below its folder (`downPath` is folder and name): its name, or its name and an
    // extension, never a longer name it begins (channel 1's clip name begins channel 10's). `downPath` is
    // emptied; with none, nothing is deleted.
    static void removeFiles(std::string& downPath);
};

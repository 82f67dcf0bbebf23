#pragma once

#include <memory>
#include <string>

#include "Foundation/NSDispatch.h"
#include "Foundation/PlistValue.h"

// The player's download events as the device playback pages read them, and the files of one download. The
// SDK reports from its own threads; a page hands each event here and gets it back on the main queue, read,
// and only when it is the page's running download's (`downPlayId`): a stopped download's late events, or
// another page's, are not it.
class SAPlaybackDownloadEvents {
public:
    struct Event {
        enum class Kind { Ignored, Failed, Finished, Progress };
        Kind kind = Kind::Ignored;
        std::string failure;  // Failed: the text of the state
        double percent = 0;   // Progress: the reported percentage, held to 0-100
    };

    // States 1 and 9: the device's "code" as text; 3, 5 and 6: the file could not be made, written or had no
    // room; 7: finished; 8: progress in "result"."percentage". Any other state is ignored.
    static Event read(int state, const NSDictionary& json);

    template <class Page>
    static void post(const std::weak_ptr<Page>& weak, int playerId, int state, const NSDictionary& json,
                     void (Page::*handle)(const Event&)) {
        dispatch_async(dispatch_get_main_queue(), [weak, playerId, state, json, handle] {
            auto page = weak.lock();
            if (!page || playerId < 0 || playerId != page->downPlayId) return;
            const Event event = read(state, json);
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

#pragma once
// The player SDK hands data-channel replies over on its own thread; the first-generation settings pages handle
// them on the main queue, and only while the page still lives.

#include "Foundation/NSDispatch.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSThread.h"
#include "Foundation/PlistValue.h"

template <class Page>
void SAOneReplyOnMain(Page* page, int channel, const NSDictionary& reply, void (Page::*handler)(int, const NSDictionary&)) {
    const auto handle = [weak = NSWeak(page), channel, reply, handler] {
        if (auto alive = weak.lock()) ((*alive).*handler)(channel, reply);
    };
    if (NSThread::isMainThread()) handle();
    else dispatch_async(dispatch_get_main_queue(), handle);
}

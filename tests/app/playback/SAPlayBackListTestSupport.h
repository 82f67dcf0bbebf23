#pragma once
// What the tests of the pages that open the record list share.
#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "common/hud/STProgressHUD.h"
#include "playback/SAPlayBackListController.h"

namespace NimbravaTest {

inline NSDate realDaysAgo(int days) {
    return NSDate::dateWithTimeIntervalSince1970(double(std::time(nullptr) - days * 86400LL));
}

// A row like `like` but for its start, once with each of `begins`: every download is refused with
// "tvm_down_fail" and leaves nothing running, no overlay and no path.
inline void expectDownloadsRefused(SAPlayBackListController& list, const SANimbravaPlaybackFile_Records_Model& like,
                                   std::initializer_list<const char*> begins) {
    auto bad = NSNew<SANimbravaPlaybackFile_Records_Model>();
    bad->end_time = like.end_time;
    bad->file_path = like.file_path;
    for (const char* begin : begins) {
        SCOPED_TRACE(begin);
        bad->begin_time = begin;
        STProgressHUD::dismiss();
        NSRunLoop::mainRunLoop()->advance(1);
        list.downLoadDataWithModel(bad);
        const std::string shown = SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
        EXPECT_EQ(shown, NSLocalizedString("tvm_down_fail", ""));
        EXPECT_FALSE(list.isLoading);
        EXPECT_FALSE(list.downProgressView);
        EXPECT_TRUE(list.downPath.empty());
    }
}

}  // namespace NimbravaTest

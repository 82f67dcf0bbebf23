#pragma once
// What the shared playback views' tests share: the window fixture in UTC+8, records of one day made from
// "HHmmss" texts, and pinches whose recognizer reads exactly the scales given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIKit/UIEventInjector.h"
#include "UIKit/UIView.h"
#include "common/tools/QZCDateFormatter.h"
#include "playback/SAVideoRecordFileModel.h"
#include "support/DateTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace NimbravaTest {

class TimelineViewTest : public KeyWindowTest<RunLoopTest> {
protected:
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};

    // 17 May 2024 at the time of day, UTC+8.
    static NSDate at(int hour, int minute = 0, int second = 0) {
        return DateTest::utc(2024, 5, 16, 16 + hour, minute, second);
    }
    static std::string clock(const std::optional<NSDate>& date) {
        if (!date) return "nil";
        return QZCDateFormatter::sharedInstance()->formatterWithString("HH:mm:ss")->stringFromDate(*date);
    }
    // A record of 17 May 2024 from one "HHmmss" to another.
    static SAVideoRecordFileModel::Ptr record(const std::string& start, const std::string& end,
                                              const std::string& type = "normal") {
        auto made = NSNew<SAVideoRecordFileModel>();
        made->fileName = start + ".mp4";
        made->startTime = "20240517" + start;
        made->endTime = "20240517" + end;
        made->recordType = type;
        return made;
    }
    static std::vector<SAVideoRecordFileModel::Ptr> aDay() {
        return {record("003000", "013000"), record("060000", "063000", "alarm"), record("080000", "113000"),
                record("120000", "130000", "motion"), record("150000", "173000"), record("200000", "203000", "alarm"),
                record("220000", "235959")};
    }

    // Two fingers on a horizontal line through the point, start apart; a first move past the recognizer's
    // hysteresis begins the pinch, then each scale is one changed event, then the fingers lift.
    void pinchThrough(CGPoint centre, const std::vector<double>& scales, double start = 200) {
        auto place = [&](double distance) {
            return std::vector<std::pair<int, CGPoint>>{{0, CGPointMake(centre.x - distance / 2, centre.y)},
                                                        {1, CGPointMake(centre.x + distance / 2, centre.y)}};
        };
        input->touchesDown(place(start));
        loop->advance(0.02);
        const bool spreading = scales.empty() || scales.front() > 1;
        input->touchesMove(place(start + (spreading ? 10 : -10)));
        loop->advance(0.02);
        for (double scale : scales) {
            input->touchesMove(place(start * scale));
            loop->advance(0.02);
        }
        input->touchesUp({0, 1});
        loop->runUntilIdle();
    }
    // A one-finger drag released at rest (no deceleration).
    void dragAndHold(CGPoint from, CGPoint to) {
        input->touchDown(from);
        for (int i = 1; i <= 10; ++i) {
            input->touchMove(CGPointMake(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10));
            loop->advance(0.016);
        }
        loop->advance(0.5);  // the finger stops before it lifts: nothing left to decelerate
        input->touchMove(to);
        loop->advance(0.1);
        input->touchUp();
        loop->runUntilIdle();
    }
    void savePicture(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), artifactPath(name).c_str());
    }
};

}  // namespace NimbravaTest

#pragma once
// What the axis tests share: records of one day from "HHmmss" texts with their start dates in UTC+8, the shape
// layers and labels of a strip, and a snapshot into artifacts/.

#include <cairo.h>

#include <string>
#include <vector>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "support/DateTestSupport.h"
#include "support/TestSupport.h"

namespace NimbravaTest {

// 17 May 2024 at a time of day, UTC+8.
inline NSDate axisDay(int hour, int minute = 0, int second = 0) {
    return DateTest::utc(2024, 5, 16, 16 + hour, minute, second);
}

inline SANimbravaPlaybackFile_Records_Model::Ptr axisRecord(const std::string& begin, const std::string& end,
                                                            const std::string& type = "normal") {
    auto record = NSNew<SANimbravaPlaybackFile_Records_Model>();
    record->begintimeStr = begin;
    record->endTimeStr = end;
    record->type = type;
    record->beginDate = axisDay(std::stoi(begin.substr(0, 2)), std::stoi(begin.substr(2, 2)), std::stoi(begin.substr(4, 2)));
    return record;
}

inline std::vector<std::string> stripLabels(const UIView& strip) {
    std::vector<std::string> texts;
    for (const auto& view : strip.subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(view)) texts.push_back(label->text());
    return texts;
}

// The filled layers (blocks) of a strip, in order.
inline std::vector<CAShapeLayer::Ptr> stripBlocks(const UIView& strip) {
    std::vector<CAShapeLayer::Ptr> blocks;
    for (const auto& layer : strip.layer()->sublayers())
        if (auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layer); shape && shape->fillColor()) blocks.push_back(shape);
    return blocks;
}

inline void saveWindow(UIWindow& window, const std::string& name) {
    window.layoutIfNeeded();
    auto picture = window.snapshotBitmap(2);
    cairo_surface_write_to_png(picture->surface(), artifactPath(name).c_str());
}

}  // namespace NimbravaTest

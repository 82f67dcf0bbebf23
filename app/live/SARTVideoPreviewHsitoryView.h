#pragma once
// The live page's recording strip: which source it offers (cloud or the device's own storage), the day shown and
// its record items. Drawing and browsing come with the playback strip.

#include <memory>
#include <vector>

#include <optional>

#include "Foundation/NSDate.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIView.h"

class VideoPreviewHistoryDelegate {
public:
    virtual ~VideoPreviewHistoryDelegate() = default;
};

class SARTVideoPreviewHsitoryView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewHsitoryView>;
    enum class Source { cloud, local };

    std::weak_ptr<VideoPreviewHistoryDelegate> delegate;

    void setCloudCloseLocal() { _source = Source::cloud; }
    void setLocalCloseCloud() { _source = Source::local; }
    Source source() const { return _source; }
    // YES: only the cloud button, across the strip's head; recoveryBtnFrame gives both back.
    void changeBtnFrameOnlyCloud(bool onlyCloud) { _onlyCloud = onlyCloud; }
    void recoveryBtnFrame() { _onlyCloud = false; }
    bool onlyCloud() const { return _onlyCloud; }
    void setCurrentDate(const NSDate& date) { _currentDate = date; }
    const std::optional<NSDate>& currentDate() const { return _currentDate; }
    void setDataSource(std::vector<PlistValue> items) { _dataSource = std::move(items); }
    const std::vector<PlistValue>& dataSource() const { return _dataSource; }

private:
    Source _source = Source::cloud;
    bool _onlyCloud = false;
    std::optional<NSDate> _currentDate;
    std::vector<PlistValue> _dataSource;
};

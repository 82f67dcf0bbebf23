#pragma once
// One row of the record file list: a line through the row's time, the record's type icon and name, and
// whether the file was downloaded already.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "playback/SANimbravaPlaybackFileModel.h"

class SAPlayBackListCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAPlayBackListCell>;
    static constexpr const char* kReuseIdentifier = "SAPlayBackListCell";
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    void loadData(const SANimbravaPlaybackFile_Records_Model::Ptr& model, bool isTop, bool isBottom);
    // The localised name and the icon of a record type ("normal", "time", "motion", "alarm", "unknown"; any
    // other is a manual recording).
    static std::string alarmTypeStr(const std::string& type);
    static std::string typeImageName(const std::string& type);
    void downloadButtonDidClicked();

    SANimbravaPlaybackFile_Records_Model::Ptr model;
    std::function<void(const SANimbravaPlaybackFile_Records_Model::Ptr&)> playBackListCellHandler;
    UIView::Ptr topLine, bottomLine, containerView;
    UILabel::Ptr timeLabel, typeLabel, hasDownloadLabel;
    UIImageView::Ptr typeImageView;
    UIButton::Ptr downloadButton;
};

#pragma once
// One alarm message of the alarm list: the category icon with an unread dot, the channel's (or device's)
// name, the time or event type, and on the right the picture with the clip length over its lower edge; in
// edit mode a check box at the right edge and the picture moved left to make room.

#include <memory>
#include <string>

#include "messages/list/SAMessageAlarmRowCell.h"

using MessageWarnItemCellDelegate = SAMessageAlarmRowDelegate;

class SAMessageWarnItemCell : public SAMessageAlarmRowCell {
public:
    using Ptr = std::shared_ptr<SAMessageWarnItemCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    void setMsgModel(SAMessageModel::Ptr model);

    // The device-picture file of a first- or second-generation alarm: "NimbravaAlarmImage/<serial><alarm
    // id><time>.jpg" in the documents folder (made when missing), ":" written "-" in the name. Empty when the
    // name would not be one plain file name.
    static std::string getRandomPicLocalPath(const std::string& alarmTime, const std::string& alarmGuid,
                                             const std::string& deviceSn);
};

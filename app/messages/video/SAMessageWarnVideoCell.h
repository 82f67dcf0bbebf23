#pragma once
// One alarm of the alarm video page's day list and of the clip batch deletion page: the category icon and
// name, the time of day, the picture with the clip length over its lower edge, an unread dot, and in edit
// mode a check box that pins the picture 30 points further left. isSelect colours the picture's border for the
// alarm the page has open; the check state is the model's own isSelect.

#include <memory>
#include <string>

#include "messages/list/SAMessageAlarmRowCell.h"

using SAMessageWarnVideoDelegate = SAMessageAlarmRowDelegate;

class SAMessageWarnVideoCell : public SAMessageAlarmRowCell {
public:
    using Ptr = std::shared_ptr<SAMessageWarnVideoCell>;
    static constexpr const char* kIdentifier = "SAMessageWarnVideoCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    void setMsgModel(SAMessageModel::Ptr model);
    bool isSelect() const { return _isSelect; }
    void setIsSelect(bool isSelect);

private:
    bool _isSelect = false;
};

#pragma once
// What the share message detail shows above its permission rows: the texts of the header, their frames in
// points on the main screen's width, and the granted permissions' rows. loadData overwrites all of it.

#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "messagecenter/SAMessagePersonContentModel.h"
#include "messagecenter/SAMessagePersonalModel.h"

class UIFont;

class SAMessagePersonalContentHeaderViewModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalContentHeaderViewModel>;

    std::string title;
    std::string time;
    std::string deviceNameTitle;
    std::string deviceName;
    std::string userNameTitle;
    std::string userName;

    CGRect titleRect = CGRectZero;
    CGRect timeRect = CGRectZero;
    CGRect titleContentRect = CGRectZero;
    CGRect contentRect = CGRectZero;
    // The last four inside contentRect.
    CGRect deviceNameTitleRect = CGRectZero;
    CGRect deviceNameRect = CGRectZero;
    CGRect userNameTitleRect = CGRectZero;
    CGRect userNameRect = CGRectZero;
    CGFloat totalHeight = 0;

    // The rows to list, each {"title", "sTitle", "img"}; made on first use.
    NSArray& dataArr();
    const NSArray& dataArr() const { return _dataArr; }

    // Texts, frames and rows of the message; a message without readable share details shows "--".
    void loadData(const SAMessagePersonalModel::Ptr& model);

    // Localised texts of a share state; "--" for "INIT", an unknown or an empty state.
    static std::string titleWithStatus(const std::string& status);
    static std::string timeTimeWithStatus(const std::string& status);
    static std::string userTitleWithStatus(const std::string& status);
    // The other party of the share: the owner when the owner withdrew it, else the receiver; nil without a state.
    static SAMessagePersonContentShareModel::Ptr otherParty(const SAMessagePersonContentModel::Ptr& content);
    // The other party's nickname ("" when it has none).
    static std::string userNameWithStatus(const SAMessagePersonContentModel::Ptr& content);
    // The other party's account; an 11-character one without "@" masked as a mobile number ("" when it is none).
    static std::string userCount(const SAMessagePersonContentModel::Ptr& content);
    // The six rows of every permission in their fixed order.
    static NSArray permissonContentArr();

    // Regular PingFang ("PingFang SC" before system 9; the system font where neither resolves).
    static std::shared_ptr<UIFont> pingFangFont(CGFloat size);

private:
    void layoutFrames();

    NSArray _dataArr;
    bool _dataArrMade = false;
};

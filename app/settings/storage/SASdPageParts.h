#pragma once
// What both generations' SD card pages are built of: a plain table without separators on RGB 245, rows 48,
// with the list and usage cells registered; a 74-pt header whose white band shows the channel's name; a 74-pt
// footer whose white band holds the "format" button ("#46B2FF", "PingFangSC-Regular" 17), disabled, the footer
// hidden; and the row item at an index path.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListSectionItem.h"

namespace SASdPageParts {

UITableView::Ptr table(CGRect bounds);
UIView::Ptr header(const std::string& name);
// The button (also given back in `button`) runs `tap` under the action's name, for the target.
UIView::Ptr footer(const std::shared_ptr<NSObject>& target, const std::string& action, std::function<void()> tap,
                   std::weak_ptr<UIButton>& button);
// A row titled by the localised key, with its right text, accessory type and tap.
SAListBaseItem::Ptr row(const char* title, const std::string& right, NSInteger accessory,
                        SAListBaseItem::ListItemHandler handler = nullptr);
// Nothing for an index path past the sections or their rows.
SAListBaseItem::Ptr itemAt(const std::vector<SAListSectionItem::Ptr>& sections, const NSIndexPath& indexPath);

}  // namespace SASdPageParts

#pragma once
// What the alarm pages and their rows share: the unread dot, the lists' look, and the text of a reply that
// did not succeed.

#include <memory>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"

class SABaseModel;

namespace SAMessageListParts {

// 8 x 8 design points (scaled), "#FE5C5C" with a white 1-point border; hidden until a message is unread.
UILabel::Ptr makeUnreadDot();
// Grey ("#F7F7F8"), no separators, an empty footer.
void styleList(const UITableView::Ptr& table);
// The reply's message, or the network's retry text for a reply that did not read.
std::string refusalText(const std::shared_ptr<SABaseModel>& reply);

}  // namespace SAMessageListParts

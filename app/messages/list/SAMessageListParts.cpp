/*
 * Stateless helpers that give the alarm pages and rows one look and one failure text. The caller
 * places the dot and decides when it shows.
 */
#include "messages/list/SAMessageListParts.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "network/SABaseModel.h"

namespace SAMessageListParts {

UILabel::Ptr makeUnreadDot() {
    auto dot = UILabel::labelWithFrame(CGRectZero);
    dot->setBackgroundColor(LVColor::lv_colorWithHexString("#FE5C5C"));
    // Half the 8-point side the warn row gives the dot, so the square label is drawn as a circle.
    dot->layer()->setCornerRadius(lvAdaptedWidth(4));
    dot->setClipsToBounds(true);
    dot->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    dot->layer()->setBorderWidth(1);
    dot->setHidden(true);
    return dot;
}

void styleList(const UITableView::Ptr& table) {
    table->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setTableFooterView(UIView::viewWithFrame(CGRectZero));
}

std::string refusalText(const std::shared_ptr<SABaseModel>& reply) {
    // A null reply has no message to ask for.
    return reply ? reply->msg() : NSLocalizedString("network_error_again", "");
}

}  // namespace SAMessageListParts

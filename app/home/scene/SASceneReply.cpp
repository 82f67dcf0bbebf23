/*
 * Turns service replies into either an envelope to read or a message to show, and supplies the
 * measurements and styling the pages have in common. accepted and refusalText both go through
 * envelope, so they agree on what counts as malformed.
 */
#include "home/scene/SASceneReply.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "messages/model/SAMessageTools.h"

namespace SASceneReply {

// The code is tested for presence before the conversion, so a reply without one never reaches a
// caller as an envelope with a default code.
std::shared_ptr<SABaseModel> envelope(const PlistValue& reply) {
    if (!reply.isDictionary() || reply["code"].isNull()) return nullptr;
    return mj_objectWithKeyValues<SABaseModel>(reply);
}

std::string refusalText(const PlistValue& reply) {
    auto model = envelope(reply);
    if (!model) return NSLocalizedString("network_error_again", "");
    // Falls through three sources: the text for the code, the reply's own message, then the
    // network message, so the user is not shown an empty error.
    std::string text = SAMessageTools::getCodeMessageWithCode(model->code());
    if (text.empty()) text = model->msg();
    return text.empty() ? NSLocalizedString("network_error_again", "") : text;
}

std::shared_ptr<SABaseModel> accepted(const PlistValue& reply) {
    auto model = envelope(reply);
    if (model && model->code() == 1000) return model;
    STProgressHUD::saas_otherShowErrorWithStatus(refusalText(reply));
    return nullptr;
}

// Taking the shorter side gives the same scale in both orientations: 390 by 844 yields 390 / 375 =
// 1.04 either way.
double fontScale() {
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 375;
}

void stylePlainTable(UITableView& table) {
    table.setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table.setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    table.setSectionHeaderTopPadding(0);
    // The pages place their tables under the bars themselves; an inset would count the bars twice.
    table.setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
}

CGFloat barsHeight() {
    // 44 is the navigation bar's height; with a 20-point status bar the content starts at 64.
    return UIApplication::sharedApplication()->statusBarFrame().size.height + 44;
}

UIButton::Ptr textButton(CGRect frame, const std::string& title, const char* colour, double fontSize,
                         std::function<void()> action, const std::string& selector) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString(colour), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(fontSize * fontScale()));
    button->addTarget(nullptr, [action = std::move(action)](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (action) action();
    }, UIControlEventTouchUpInside, selector);
    return button;
}

}  // namespace SASceneReply

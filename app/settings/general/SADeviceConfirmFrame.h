#pragma once
// What the two code-built device confirmations share: the white block on the veil, the cancel and
// confirm pair with its lines, and the tick button.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

namespace SADeviceConfirmFrame {

// min(screen width, height) / 375 x the size, in the regular system font.
std::shared_ptr<UIFont> font(CGFloat size);
// The white block: x 35, width W - 70, corner radius 10, 200 high until placeButtons.
UIView::Ptr makeConView(const UIView::Ptr& veil);
// A centred black title of 24 points at the y.
UILabel::Ptr makeTitle(const UIView::Ptr& conView, CGFloat y, const std::string& text);
// The help text below the title: x 30, width of the block - 60, line spacing 5, sized to fit;
// with blueFromFour the characters from the first "4" on are "#46B2FF".
UILabel::Ptr makeContent(const UIView::Ptr& conView, CGFloat y, const std::string& text, bool blueFromFour);
// The tick: custom type, "login_agree_normal" / "login_agree_select", grey 13-point title; a tap flips
// its selection and then runs onTap.
UIButton::Ptr makeTick(const std::shared_ptr<UIButton>& button, const std::string& title,
                       std::function<void(const UIButton::Ptr&)> onTap);
// The lines above and between the two buttons.
struct Lines {
    UIView::Ptr line, hLine;
};
// Cancel (tag 0) and confirm (tag 1) side by side at the y, the lines between them; the block is then
// as high as the vertical line's bottom (y + 40) and centred on the screen. Both buttons run onTap.
Lines placeButtons(const UIView::Ptr& conView, CGFloat y, CGFloat height, const UIButton::Ptr& cancel,
                  const UIButton::Ptr& sure, const std::string& sureTitle,
                  std::function<void(const UIButton::Ptr&)> onTap);

}  // namespace SADeviceConfirmFrame

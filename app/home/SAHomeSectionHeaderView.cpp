/*
 * Builds the header row once, fills it from a device record and reports what the user does with
 * it. initWithFrame creates the views and must run before setModel, which writes straight into
 * them; layoutSubviews then places them from the current bounds. Buttons and gestures all end in
 * send, which hands the delegate a code and the current record. The expanded flag lives in the
 * record, not in the view, so a reused header shows the right arrow as soon as its record is set.
 */
#include "home/SAHomeSectionHeaderView.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/categories/UIButton+EnlargeTouchArea.h"
#include "common/tools/QZCCreatImage.h"

namespace {

constexpr CGFloat kShareWidth = 69, kHeaderShareHeight = 24;

UIColor::Ptr sectionHeaderHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

// Centres vertically only; the caller gives x. A height of 24 in a container of 40 gives y = 8.
CGRect centredIn(CGFloat x, CGFloat width, CGFloat height, CGFloat containerHeight) {
    return CGRectMake(x, (containerHeight - height) / 2, width, height);
}

}  // namespace

// The tag doubles as the code that btnClick passes on, so changing a tag changes what the delegate
// is told. The closure holds the header weakly because the header owns the button.
UIButton::Ptr SAHomeSectionHeaderView::makeButton(NSInteger tag) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(tag);
    auto weak = NSWeak(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto header = weak.lock()) header->btnClick(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "btnClick:");
    return button;
}

void SAHomeSectionHeaderView::initWithFrame(CGRect frame) {
    UICollectionReusableView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);

    _conView = UIView::viewWithFrame(CGRectZero);
    _conView->setBackgroundColor(UIColor::whiteColor());
    addSubview(_conView);

    _directBtn = makeButton(0);
    _directBtn->setImage(UIImage::imageNamed("home_section_down"), UIControlStateNormal);
    _directBtn->setImage(UIImage::imageNamed("home_section_up"), UIControlStateSelected);
    _conView->addSubview(_directBtn);

    _onlineLab = UIView::viewWithFrame(CGRectZero);
    _onlineLab->setBackgroundColor(sectionHeaderHexColor("#46B2FF"));
    _onlineLab->layer()->setCornerRadius(3);
    _onlineLab->setClipsToBounds(true);
    _conView->addSubview(_onlineLab);

    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(sectionHeaderHexColor("#333333"));
    _nameLab->setFont(UIFont::systemFontOfSize(13));
    _conView->addSubview(_nameLab);

    _moreBtn = makeButton(2);
    _moreBtn->setImage(UIImage::imageNamed("home_more"), UIControlStateNormal);
    // The icon is laid out at 24 points; 10 more on each side make a touch target of 44.
    EnlargeTouchArea::setEnlargeEdgeWithTop(_moreBtn, 10, 10, 10, 10);
    _conView->addSubview(_moreBtn);

    _upBtn = makeButton(1);
    _upBtn->setImage(UIImage::imageNamed("home_upgrade"), UIControlStateNormal);
    _upBtn->setUserInteractionEnabled(false);
    _upBtn->setHidden(true);
    _conView->addSubview(_upBtn);

    _shareBtn = makeButton(4);
    _shareBtn->setBackgroundColor(UIColor::whiteColor());
    _shareBtn->setTitle(NSLocalizedString("look_all_channel", ""), UIControlStateNormal);
    _shareBtn->titleLabel()->setFont(UIFont::systemFontOfSize(10));
    _shareBtn->setTitleColor(UIColor::colorWithRed(48 / 255.0, 169 / 255.0, 1, 1), UIControlStateNormal);
    _shareBtn->setImage(UIImage::imageNamed("look_all_channel_icon"), UIControlStateNormal);
    // The opposite insets move the title 2 points right and the icon 2 points left, which opens a
    // gap of 4 between them while the pair stays centred.
    _shareBtn->setTitleEdgeInsets(UIEdgeInsetsMake(0, 2, 0, -2));
    _shareBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, -2, 0, 2));
    // The layers below are sized here once and not in layoutSubviews, which therefore has to give
    // the button this same width and height.
    const CGRect shareBounds = CGRectMake(0, 0, kShareWidth, kHeaderShareHeight);
    const std::vector<CGColor> blues{UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)->CGColor(),
                                     UIColor::colorWithRed(0, 149 / 255.0, 1, 1)->CGColor()};
    // The same gradient is used twice: faint over the whole button as its fill, and stronger but
    // cut down to the outline as its border.
    auto tint = QZCCreatImage::creatLayerFromColors(blues, 1, shareBounds);
    tint->setOpacity(0.08f);
    auto border = QZCCreatImage::creatLayerFromColors(blues, 1, shareBounds);
    border->setOpacity(0.3f);
    auto outline = NSNew<CAShapeLayer>();
    // The inset of 0.25 is half the line width, so the whole stroke falls inside the button
    // instead of losing its outer half to clipping. The radius of 12 is half the height and makes
    // round ends.
    outline->setPath(UIBezierPath::bezierPathWithRoundedRect(CGRectInset(shareBounds, 0.25, 0.25), 12)->CGPath());
    outline->setLineWidth(0.5);
    // A mask counts only by its opacity, so the black is not seen; it just has to be opaque.
    outline->setStrokeColor(UIColor::blackColor()->CGColor());
    // A shape layer fills with opaque black by default, which would let the gradient show through
    // the whole area, not just the edge.
    outline->setFillColor(std::nullopt);
    border->setMask(outline);
    // Both go to the bottom of the layer stack so that the title and the icon are drawn over them.
    _shareBtn->layer()->insertSublayer(tint, 0);
    _shareBtn->layer()->insertSublayer(border, 1);
    _shareBtn->layer()->setCornerRadius(12);
    _shareBtn->setClipsToBounds(true);
    _conView->addSubview(_shareBtn);

    auto weak = NSWeak(this);
    auto press = NSNew<UILongPressGestureRecognizer>();
    press->setMinimumPressDuration(1);
    press->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto header = weak.lock()) header->longPregress(gesture);
    }, "longPregress:");
    addGestureRecognizer(press);
    // A tap on the header does the same as the arrow button, since both end in oneTapClick.
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto header = weak.lock()) header->oneTapClick();
    }, "oneTapClick:");
    addGestureRecognizer(tap);
}

// Without a record the name is emptied and the arrow goes back to collapsed.
void SAHomeSectionHeaderView::setModel(SADeviceModel::Ptr model) {
    _model = std::move(model);
    if (!_model) {
        _nameLab->setText("");
        _directBtn->setSelected(false);
        return;
    }
    _directBtn->setSelected(_model->isShowIPC);
    // The count is made into its own string because its length is needed for the blue range. For a
    // device "Hall" with 3 of 8 channels online the text is "Hall（3/8）" and the range starts at 4
    // + 1 = 5 with length 1. The wide parenthesis takes several bytes in UTF-8, so byte sizes
    // would put the range in the wrong place.
    const std::string online = NSString::stringWithFormat("%zd", _model->onlineNum);
    const std::string text = NSString::stringWithFormat("%@（%@/%zd）", _model->deviceName, online,
                                                        _model->channelList.size());
    NSMutableAttributedString attributed(text, {{NSFontAttributeName, UIFont::systemFontOfSize(13)},
                                                {NSForegroundColorAttributeName, sectionHeaderHexColor("#333333")}});
    // Only the online count, right after the name and the opening parenthesis, is blue.
    NSRange count{NSString::length(_model->deviceName) + NSString::length("（"), NSString::length(online)};
    attributed.addAttribute(NSForegroundColorAttributeName, sectionHeaderHexColor("#46B2FF"), count);
    _nameLab->setAttributedText(attributed);
    // Either of the two states is enough to colour the dot as online.
    bool online_ = _model->channelState == "ONLINE" || _model->onlineState == "ONLINE";
    _onlineLab->setBackgroundColor(sectionHeaderHexColor(online_ ? "#46B2FF" : "#F1F2F5"));
    _upBtn->setHidden(true);
}

// The delegate may reload the list and drop this header during the call; the extra reference keeps
// it, and the record passed by reference, alive until the call returns. If the delegate is gone,
// nothing happens.
void SAHomeSectionHeaderView::send(NSInteger code) {
    auto keep = shared_from_this();
    if (auto target = delegate()) target->homeSectionHeaderViewDidClick(code, _model);
}

void SAHomeSectionHeaderView::oneTapClick() {
    if (_model) {
        // The flag changes before the code is sent, so a delegate that reloads at once already
        // reads the new state.
        _model->isShowIPC = !_model->isShowIPC;
        _directBtn->setSelected(_model->isShowIPC);
    }
    send(0);
}

void SAHomeSectionHeaderView::btnClick(const UIButton::Ptr& button) {
    if (!button) return;
    // Code 0 promises an already flipped flag, so the arrow must take the way through oneTapClick
    // instead of sending its tag directly.
    if (button->tag() == 0) {
        oneTapClick();
        return;
    }
    send(button->tag());
}

void SAHomeSectionHeaderView::longPregress(UIGestureRecognizer& gesture) {
    // A long press also reports its movement and its end; reacting to the beginning alone gives
    // one code per press.
    if (gesture.state() == UIGestureRecognizerStateBegan) send(3);
}

// Places the right-hand items from the right edge and gives the name what is left. At 375 by 44
// the white view is 351 by 40, the menu starts at 319, the preview at 246 and the name at 38 with
// a width of 246 - 10 - 38 = 198.
void SAHomeSectionHeaderView::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    CGSize size = bounds().size;
    _conView->setFrame(CGRectMake(12, 4, size.width - 24, size.height - 4));
    CGFloat width = size.width - 24, height = size.height - 4;
    _directBtn->setFrame(centredIn(0, 18, 18, height));
    _onlineLab->setFrame(centredIn(18 + 6, 6, 6, height));
    _moreBtn->setFrame(centredIn(width - 8 - 24, 24, 24, height));
    CGFloat shareX = width - 8 - 24 - 4 - kShareWidth;
    _shareBtn->setFrame(centredIn(shareX, kShareWidth, kHeaderShareHeight, height));
    CGFloat nameX = 18 + 6 + 6 + 8;
    // A very narrow header would make the width negative, so it stops at zero.
    _nameLab->setFrame(CGRectMake(nameX, 0, std::max<CGFloat>(0, shareX - 10 - nameX), height));
    _upBtn->setFrame(CGRectMake(width - 120, 0, 35, height));
}

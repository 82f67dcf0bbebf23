/*
 * Draws one device card and turns its taps and long presses into codes for the delegate.
 * initWithFrame builds the view tree once, mostly with empty frames. setModel then fills the views
 * from the record, decides which are hidden and stores the offsets that depend on the record;
 * layoutSubviews turns those offsets into frames. Layout also reads the hidden flags of the cloud
 * button and the time label, so a change to either needs a new layout pass.
 */
#include "home/SAHomeCollectionCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "common/categories/NSDate+Extension.h"
#include "common/categories/UIView+Extension.h"
#include "common/tools/SAVideoTool.h"

namespace {

UIColor::Ptr homeCellHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

constexpr auto cellHasAbility = &SADeviceBaseModel::hasAbility;

constexpr CGFloat kPrivateWidth = 44, kPrivateHeight = 24, kButton = 24, kCellShareHeight = 18;

}  // namespace

// The tag doubles as the code sent to the delegate, and -1 marks a button that only displays
// something. The action holds the cell weakly because the cell owns the button. The static cast is
// valid since the action is attached to nothing but this UIButton.
UIButton::Ptr SAHomeCollectionCell::makeButton(NSInteger tag) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(tag);
    auto weak = NSWeak(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto cell = weak.lock()) cell->btnClick(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "btnClick:");
    return button;
}

void SAHomeCollectionCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    auto content = contentView();
    content->setClipsToBounds(true);

    // Shadow and rounded corners need two views: a layer that masks to its bounds would cut off
    // its own shadow. The outer view therefore casts the shadow and the inner one clips the
    // content. The content view clips too, so the shadow shows only in the margins that layout
    // leaves around the card.
    _shadowView = UIView::viewWithFrame(CGRectZero);
    _shadowView->setBackgroundColor(UIColor::clearColor());
    _shadowView->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    _shadowView->layer()->setShadowOffset(CGSizeMake(0, 2));
    _shadowView->layer()->setShadowRadius(4);
    _shadowView->layer()->setShadowOpacity(0.1f);
    content->addSubview(_shadowView);

    _cornerView = UIView::viewWithFrame(CGRectZero);
    _cornerView->setBackgroundColor(UIColor::whiteColor());
    _cornerView->layer()->setCornerRadius(10);
    _cornerView->layer()->setMasksToBounds(true);
    _cornerView->layer()->setBorderWidth(0.5);
    _cornerView->layer()->setBorderColor(UIColor::colorWithWhite(0, 0.02)->CGColor());
    _shadowView->addSubview(_cornerView);

    _imgView = NSNew<UIImageView>();
    _imgView->setClipsToBounds(true);
    _imgView->setContentMode(UIViewContentModeScaleAspectFill);
    // An image view ignores touches by default, and the long press added below needs them.
    _imgView->setUserInteractionEnabled(true);
    _cornerView->addSubview(_imgView);

    _bottomView = UIView::viewWithFrame(CGRectZero);
    _cornerView->addSubview(_bottomView);

    _onlineLab = NSNew<UILabel>();
    _onlineLab->layer()->setCornerRadius(3);
    _onlineLab->setClipsToBounds(true);
    _bottomView->addSubview(_onlineLab);

    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(homeCellHexColor("#333333"));
    _nameLab->setFont(UIFont::systemFontOfSize(13));
    _bottomView->addSubview(_nameLab);

    _offlineTimeLab = NSNew<UILabel>();
    _offlineTimeLab->setTextColor(homeCellHexColor("#999999"));
    _offlineTimeLab->setFont(UIFont::systemFontOfSize(10));
    _bottomView->addSubview(_offlineTimeLab);

    // This overlay covers the picture while the device is offline and so takes the touches meant
    // for it.
    _onlineView = UIView::viewWithFrame(CGRectZero);
    _onlineView->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
    _onlineView->setClipsToBounds(true);
    _cornerView->addSubview(_onlineView);

    _offlineLabel = NSNew<UILabel>();
    _offlineLabel->setText(NSLocalizedString("connect_code_1006", ""));
    _offlineLabel->setTextColor(UIColor::whiteColor());
    _offlineLabel->setFont(UIFont::systemFontOfSize(12));
    _offlineLabel->setTextAlignment(NSTextAlignmentCenter);
    _offlineLabel->setNumberOfLines(2);
    _onlineView->addSubview(_offlineLabel);

    _helpBtn = makeButton(3);
    _helpBtn->setBackgroundColor(UIColor::clearColor());
    _helpBtn->layer()->setBorderWidth(lvAdaptedWidth(1));
    _helpBtn->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    _helpBtn->layer()->setCornerRadius(12);
    _helpBtn->setTitle(NSLocalizedString("help_btn", ""), UIControlStateNormal);
    _helpBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _helpBtn->titleLabel()->setFont(UIFont::systemFontOfSize(12));
    _onlineView->addSubview(_helpBtn);

    _privateBtn = makeButton(4);
    _privateBtn->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    _privateBtn->setImage(UIImage::imageNamed("home_private_off"), UIControlStateNormal);
    _privateBtn->setImage(UIImage::imageNamed("home_private_on"), UIControlStateSelected);
    _cornerView->addSubview(_privateBtn);

    _shareBtn = makeButton(-1);
    // It is a label in button form; with interaction off, touches go to the view beneath it.
    _shareBtn->setUserInteractionEnabled(false);
    _shareBtn->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _shareBtn->titleLabel()->setFont(UIFont::systemFontOfSize(10));
    _shareBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _shareBtn->layer()->setCornerRadius(kCellShareHeight / 2);
    _cornerView->addSubview(_shareBtn);

    _cloudBtn = makeButton(1);
    _cloudBtn->setImage(UIImage::imageNamed("home_set_cloud"), UIControlStateNormal);
    _bottomView->addSubview(_cloudBtn);

    _statusBtn = makeButton(-1);
    _statusBtn->setUserInteractionEnabled(false);
    _statusBtn->setTitle(NSLocalizedString("tvm_no_have_open", ""), UIControlStateNormal);
    _statusBtn->setTitle(NSLocalizedString("device_using", ""), UIControlStateSelected);
    _statusBtn->setBackgroundImage(UIImage::imageNamed("device_cloude_not"), UIControlStateNormal);
    _statusBtn->setBackgroundImage(UIImage::imageNamed("device_cloude_use"), UIControlStateSelected);
    _statusBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _statusBtn->titleLabel()->setFont(UIFont::systemFontOfSize(7));
    // The badge keeps its 31 points; a longer state shrinks into it.
    _statusBtn->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    _statusBtn->titleLabel()->setMinimumScaleFactor(0.5);
    _bottomView->addSubview(_statusBtn);

    _upBtn = makeButton(0);
    _upBtn->setImage(UIImage::imageNamed("home_upgrade"), UIControlStateNormal);
    _upBtn->setHidden(true);
    _bottomView->addSubview(_upBtn);

    _moreBtn = makeButton(2);
    _moreBtn->setImage(UIImage::imageNamed("home_more"), UIControlStateNormal);
    // How the steps scripts find a card's menu ("tap #homeCardMore near NAME").
    _moreBtn->setAccessibilityIdentifier("homeCardMore");
    _imgView->setAccessibilityIdentifier("homeCardImage");
    _bottomView->addSubview(_moreBtn);

    auto weak = NSWeak(this);
    // A gesture recogniser belongs to a single view, so the picture and the name bar each get
    // their own.
    for (const auto& view : {std::static_pointer_cast<UIView>(_imgView), _bottomView}) {
        auto press = NSNew<UILongPressGestureRecognizer>();
        press->setMinimumPressDuration(1);
        press->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
            if (auto cell = weak.lock()) cell->longPregress(gesture);
        }, "longPregress:");
        view->addGestureRecognizer(press);
    }
    // The picture's recogniser cannot see a press that lands on the overlay, which lies above it
    // as a sibling, so the overlay needs its own for offline cards.
    LVGesture::addLongPressGestureRecognizer(
        _onlineView, [weak](const UILongPressGestureRecognizer::Ptr& gesture, const std::string&) {
            if (auto cell = weak.lock(); cell && gesture) cell->longPregress(*gesture);
        });
}

void SAHomeCollectionCell::setModel(SADeviceBaseModel::Ptr model) {
    _model = std::move(model);
    // A null record is stored, but the views keep what the previous one showed.
    if (!_model) return;
    const auto& m = *_model;
    // Any state other than this exact text counts as offline.
    const bool online = m.channelState == "ONLINE";
    const bool half = _type == 1;
    const bool shared = m.shareType == "SHARED";

    _nameLab->setText(m.mName());
    _onlineLab->setBackgroundColor(homeCellHexColor(online ? "#46B2FF" : "#999999"));
    _onlineView->setHidden(online);
    _helpBtn->setHidden(online);
    _privateBtn->setSelected(m.enable);

    // Cells are reused for other records, so visibility is set both ways on each call; a hidden
    // tag may keep its old title.
    _shareBtn->setHidden(m.shareType != "SHARING" && m.shareType != "SHARED");
    if (m.shareType == "SHARING") _shareBtn->setTitle(NSLocalizedString("device_is_sharing", ""), UIControlStateNormal);
    if (shared) _shareBtn->setTitle(NSLocalizedString("device_isShared_byOther", ""), UIControlStateNormal);

    // The stored time is parsed in full and written again without its year. An empty or unreadable
    // time leaves the label blank instead of keeping the previous record's text.
    std::string offline;
    if (!m.offlineTime.empty()) {
        if (auto date = NSDateExtension::date(m.offlineTime, "yyyy-MM-dd HH:mm:ss"))
            offline = NSDateExtension::stringWithFormat(*date, "MM-dd HH:mm:ss");
    }
    _offlineTimeLab->setText(offline);

    // The default picture covers both cases: no path for this channel, and a file that cannot be
    // loaded as an image.
    UIImage::Ptr picture;
    if (auto path = SAVideoTool::getScenePathDeviceSn(m.deviceSn, m.channelId, false))
        picture = UIImage::imageWithContentsOfFile(*path);
    if (!picture) picture = UIImage::imageNamed(half ? "home_device_default_half" : "home_device_default");
    _imgView->setImage(picture);

    _statusBtn->setSelected(m.cloudStatus());
    // The privacy switch needs all four: a device not shared by someone else, not part of an NVR,
    // a wide card, and the ability itself.
    _privateBtn->setHidden(shared || m.isBelongtoNVR || half || !cellHasAbility(m.channelAbility, "physicalcover"));
    _upBtn->setHidden(true);

    // The cloud button and its state tag appear and vanish together; layout checks only the button
    // to place both.
    const bool cloud = !half && !shared && m.accessProtocol == "PUBLICCLOUD";
    _cloudBtn->setHidden(!cloud);
    _statusBtn->setHidden(!cloud);
    _upBtnRight = cloud ? 16 : -22;

    // A half-width card has no time line, so its name bar is 40 high instead of 44 and the help
    // button moves up by 18 points, from 15 to -3.
    _offlineTimeLab->setHidden(half);
    _bottomViewHeight = half ? 40 : 44;
    _onlineLabelBottom = half ? 3 : 15;
    _helpTop = half ? -3 : 15;
    _bottomView->setBackgroundColor(m.isBelongtoNVR ? homeCellHexColor("F5F5F5") : UIColor::whiteColor());

    auto shadow = _shadowView->layer();
    shadow->setShadowOffset(CGSizeMake(0, 2));
    shadow->setShadowRadius(4);
    // Both branches give top and bottom margins that add up to 12, so cards in cells of equal
    // height are equally tall with or without the shadow. Both set every shadow value they differ
    // in, because a reused cell may come from the other kind.
    if (m.isBelongtoNVR) {
        shadow->setShadowColor(UIColor::clearColor()->CGColor());
        shadow->setShadowOpacity(0);
        _shadowViewTop = _privateButtonTop = 0;
        _shadowViewBottom = 12;
    } else {
        shadow->setShadowColor(UIColor::blackColor()->CGColor());
        shadow->setShadowOpacity(0.1f);
        _shadowViewTop = _privateButtonTop = 4;
        _shadowViewBottom = 8;
    }
    // The cell's size may be unchanged, so nothing else would make the new offsets and hidden
    // flags take effect.
    setNeedsLayout();
}

void SAHomeCollectionCell::send(NSInteger code) {
    // The delegate receives a reference to this cell's own _model and may drop the cell while
    // handling the code; this keeps both alive until the call returns.
    auto keep = shared_from_this();
    if (auto target = delegate()) target->homeCollectionCellDidClick(code, _model);
}

void SAHomeCollectionCell::btnClick(const UIButton::Ptr& button) {
    // Negative tags belong to the display-only buttons and are never sent.
    if (button && button->tag() >= 0) send(button->tag());
}

void SAHomeCollectionCell::longPregress(UIGestureRecognizer& gesture) {
    // A long press also reports later states, such as its end; taking only the first sends the
    // code once for each press.
    if (gesture.state() == UIGestureRecognizerStateBegan) send(5);
}

void SAHomeCollectionCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    CGSize size = contentView()->bounds().size;
    // The collection layout sets the cells of a row edge to edge, so two plain cards side by side
    // stand 6 + 6 = 12 points apart.
    CGFloat side = _model && _model->isBelongtoNVR ? 12 : 6;
    // The lower limit of zero covers a cell that has no size yet, where the margins would make the
    // card negative.
    CGRect card = CGRectMake(side, _shadowViewTop, std::max<CGFloat>(0, size.width - 2 * side),
                             std::max<CGFloat>(0, size.height - _shadowViewTop - _shadowViewBottom));
    _shadowView->setFrame(card);
    _cornerView->setFrame(CGRectMake(0, 0, card.size.width, card.size.height));
    // The name bar has a fixed height and the picture gets the rest: a plain wide cell 200 high
    // gives a card of 188, a picture of 144 and a bar of 44.
    CGFloat w = card.size.width, pictureHeight = std::max<CGFloat>(0, card.size.height - _bottomViewHeight);
    _imgView->setFrame(CGRectMake(0, 0, w, pictureHeight));
    _onlineView->setFrame(_imgView->frame());
    _bottomView->setFrame(CGRectMake(0, pictureHeight, w, _bottomViewHeight));

    // The overlay: the offline text a little above the middle, the help button under it.
    CGFloat middle = pictureHeight / 2;
    // With a picture 144 high the middle is 72: the text spans 42 to 76, and on a wide card the
    // help button starts at 72 + 4 + 15 = 91.
    _offlineLabel->setFrame(CGRectMake(8, middle - 30, w - 16, 34));
    _helpBtn->setFrame(CGRectMake((w - 72) / 2, middle + 4 + _helpTop, 72, 24));

    _privateBtn->setFrame(CGRectMake(w - 12 - kPrivateWidth, _privateButtonTop, kPrivateWidth, kPrivateHeight));
    UIViewExtension::round(_privateBtn, 5, UIRectCornerBottomLeft | UIRectCornerBottomRight);
    // The tag fits its title with 8 points on either side, so the title has to be set before
    // layout.
    CGSize shareSize = _shareBtn->titleLabel()->sizeThatFits(CGSizeMake(w, kCellShareHeight));
    _shareBtn->setFrame(CGRectMake(8, 8, shareSize.width + 16, kCellShareHeight));

    // The name bar: status dot, name, then from the right the menu, the cloud button and its state tag.
    CGFloat h = _bottomViewHeight;
    _moreBtn->setFrame(CGRectMake(w - 8 - kButton, (h - kButton) / 2, kButton, kButton));
    // From here on, right is the left edge of whatever has been placed so far, and the name must
    // end before it. On a card 363 wide it starts at 331; the cloud button and its tag move it to
    // 270, which cuts the name's width from 299 to 238.
    CGFloat right = _moreBtn->frame().origin.x;
    if (!_cloudBtn->isHidden()) {
        _cloudBtn->setFrame(CGRectMake(right - 4 - kButton, (h - kButton) / 2, kButton, kButton));
        _statusBtn->setFrame(CGRectMake(_cloudBtn->frame().origin.x - 2 - 31, (h - 15) / 2, 31, 15));
        right = _statusBtn->frame().origin.x;
    }
    _upBtn->setFrame(CGRectMake(right - _upBtnRight - 35, 0, 35, h));
    // Without a time line the name takes the whole bar and is centred in it; with one it keeps the
    // upper 20 points. The dot is centred on the name either way: y is 17 in a bar of 40 without
    // the time, and 11 with it.
    CGFloat nameTop = _offlineTimeLab->isHidden() ? 0 : 4;
    CGFloat nameHeight = _offlineTimeLab->isHidden() ? h : 20;
    _onlineLab->setFrame(CGRectMake(12, nameTop + (nameHeight - 6) / 2, 6, 6));
    _nameLab->setFrame(CGRectMake(24, nameTop, std::max<CGFloat>(0, right - 8 - 24), nameHeight));
    // For a wide card the top is 44 - 15 - 14 + 3 = 18.
    _offlineTimeLab->setFrame(CGRectMake(24, h - _onlineLabelBottom - 14 + 3, std::max<CGFloat>(0, right - 32), 14));
}

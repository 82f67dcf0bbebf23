/*
 * Lays out the page header once, from the frame given to initWithFrame: icon and version centred
 * at the top, the update bar along the bottom edge. setIsNew switches the bar between a grey
 * status text and the badge with the arrow, and the flag it stores also decides whether a tap
 * reports anything. Both gestures report through one block that is read at the moment of the
 * event, so it can be set or replaced after initWithFrame.
 */
#include "mine/SAAboutMineTopView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "common/tools/XQFastMethod.h"

namespace {

UILabel::Ptr topLabel(UIFont::Ptr font, const char* color) {
    auto label = NSNew<UILabel>();
    label->setFont(std::move(font));
    label->setTextColor(LVColor::lv_colorWithHexString(color));
    return label;
}

}  // namespace

void SAAboutMineTopView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    const CGFloat width = frame.size.width, height = frame.size.height;
    // The header owns the gestures and their closures, so they may hold it only weakly.
    std::weak_ptr<SAAboutMineTopView> weak = self<SAAboutMineTopView>();

    appIconImgView = NSNew<UIImageView>();
    appIconImgView->setImage(lvImageNamed("iconAbout"));
    appIconImgView->layer()->setCornerRadius(lvAdaptedWidth(8));
    appIconImgView->setClipsToBounds(true);
    // An image view ignores touches by default; without this the long press would never be
    // recognised.
    appIconImgView->setUserInteractionEnabled(true);
    appIconImgView->setAccessibilityIdentifier("aboutIcon");
    const CGFloat icon = lvAdaptedWidth(54);
    appIconImgView->setFrame(CGRectMake((width - icon) / 2, lvAdaptedWidth(30), icon, icon));
    auto press = NSNew<UILongPressGestureRecognizer>();
    press->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto header = weak.lock()) header->headViewLong(gesture);
    }, "headViewLong:");
    appIconImgView->addGestureRecognizer(press);
    addSubview(appIconImgView);

    nameLab = topLabel(UIFont::boldSystemFontOfSize(18), "#333333");
    nameLab->setText(NSString::stringWithFormat("V%@", XQFastMethod::currentVersion()));
    // Measured to the text so that the frame can be centred by its real width; a name 60 wide in a
    // header of 375 starts at 157.5.
    const CGSize name = nameLab->sizeThatFits(CGSizeMake(width, 100));
    nameLab->setFrame(CGRectMake((width - name.width) / 2, CGRectGetMaxY(appIconImgView->frame()) + lvAdaptedWidth(10),
                                 name.width, name.height));
    addSubview(nameLab);

    const CGFloat barHeight = lvAdaptedWidth(48);
    // Counted from the bottom: a header 225 high with a bar of 48 puts the bar at y 177, whatever
    // the icon and version take up above it.
    auto bar = UIView::viewWithFrame(CGRectMake(0, height - barHeight, width, barHeight));
    bar->setBackgroundColor(UIColor::whiteColor());
    bar->setAccessibilityIdentifier("aboutUpdate");
    addSubview(bar);
    auto line = UIView::viewWithFrame(CGRectMake(lvAdaptedWidth(12), barHeight - 0.5, width - lvAdaptedWidth(12), 0.5));
    line->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    bar->addSubview(line);

    titleLab1 = topLabel(UIFont::systemFontOfSize(16), "#333333");
    titleLab1->setText(NSLocalizedString("mine_about_top_t3", ""));
    const CGSize title = titleLab1->sizeThatFits(CGSizeMake(width, 100));
    titleLab1->setFrame(CGRectMake(lvAdaptedWidth(15), (barHeight - title.height) / 2, title.width, title.height));
    bar->addSubview(titleLab1);
    // The badge and the arrow are centred on this line instead of being measured against the bar
    // again.
    const CGFloat rowCentre = CGRectGetMidY(titleLab1->frame());

    titleLab3 = topLabel(UIFont::systemFontOfSize(10), "#FFFFFF");
    titleLab3->setText("NEW");
    titleLab3->setTextAlignment(NSTextAlignmentCenter);
    titleLab3->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    titleLab3->layer()->setCornerRadius(lvAdaptedWidth(8));
    titleLab3->setClipsToBounds(true);
    // The height of 16 is twice the corner radius of 8, which gives the badge round ends. It
    // follows the title's measured right edge, so a longer translation pushes it along.
    titleLab3->setFrame(CGRectMake(CGRectGetMaxX(titleLab1->frame()) + lvAdaptedWidth(4), rowCentre - lvAdaptedWidth(8),
                                   lvAdaptedWidth(32), lvAdaptedWidth(16)));
    titleLab3->setHidden(true);
    bar->addSubview(titleLab3);

    // Text and frame are left to setIsNew, which measures the label.
    titleLab2 = topLabel(UIFont::systemFontOfSize(14), "#999999");
    bar->addSubview(titleLab2);

    arrowImgView = NSNew<UIImageView>();
    arrowImgView->setImage(lvImageNamed("cell_arrow"));
    // The fallback size keeps the frame valid when the image cannot be loaded.
    const CGSize arrow = arrowImgView->image() ? arrowImgView->image()->size() : CGSizeMake(12, 12);
    arrowImgView->setFrame(CGRectMake(width - 15 - arrow.width, rowCentre - arrow.height / 2, arrow.width, arrow.height));
    arrowImgView->setHidden(true);
    bar->addSubview(arrowImgView);
    // Has to come after all three views exist and titleLab2 is in the bar, since setIsNew toggles
    // them and positions the label by its superview's bounds.
    setIsNew(false);

    // The recogniser sits on the whole header, not just the bar; the _isNew test keeps it silent
    // until a newer version is known.
    LVGesture::addTapGestureRecognizer(self<UIView>(), [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        auto header = weak.lock();
        if (header && header->_isNew && header->_block) header->_block(EventUpdate);
    });
}

void SAAboutMineTopView::setIsNew(bool isNew) {
    _isNew = isNew;
    titleLab2->setHidden(isNew);
    titleLab3->setHidden(!isNew);
    arrowImgView->setHidden(!isNew);
    // The status label is hidden in this case, so its old text and frame can stay.
    if (isNew) return;
    titleLab2->setText(NSLocalizedString("mine_about_top_t1", ""));
    titleLab2->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    // The very large width keeps the text on one line, so the size is its natural one.
    const CGSize size = titleLab2->sizeThatFits(CGSizeMake(10000, 100));
    const CGRect bar = titleLab2->superview() ? titleLab2->superview()->bounds() : bounds();
    // Right-aligned by its measured width: a label 80 wide in a bar of 375, with a margin of 15,
    // starts at 280.
    titleLab2->setFrame(CGRectMake(bar.size.width - lvAdaptedWidth(15) - size.width, (bar.size.height - size.height) / 2,
                                   size.width, size.height));
}

void SAAboutMineTopView::headViewLong(UIGestureRecognizer& recognizer) {
    // Once per press: at its start, not again as the finger lifts.
    if (recognizer.state() == UIGestureRecognizerStateBegan && _block) _block(EventLongPress);
}

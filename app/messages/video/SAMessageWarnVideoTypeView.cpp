/*
 * Builds a full-screen sheet whose white bottom panel holds a title and a fixed grid of type
 * tiles. init must run before setSelectIndex or show, because both use the views it creates. The
 * current code lives in _selectIndex and is turned into a highlight whenever the tiles are
 * configured. Choosing a tile detaches the sheet and then passes the code to the block; the sheet
 * does not update its own index, so that is left to setSelectIndex.
 */
#include "messages/video/SAMessageWarnVideoTypeView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"
#include "messages/video/SAMessageVideoTypeCell.h"

namespace {

constexpr const char* kTile = "SAMessageVideoTypeCell";
CGFloat warnVideoTypeScaled(CGFloat value) { return lvAdaptedWidth(value); }

}  // namespace

void SAMessageWarnVideoTypeView::init() {
    const CGFloat W = lvScreenWidth(), H = lvScreenHeight(), B = lvTabbarSafeBottomMargin();
    UIView::initWithFrame(CGRectMake(0, 0, W, H));
    _maskView = UIView::viewWithFrame(bounds());
    // The dimming is in the colour's alpha and not in the view's alpha, so the panel placed inside
    // this view stays opaque.
    _maskView->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    addSubview(_maskView);
    // At scale 1 with a bottom margin of 34 this gives 268 + 34 + 68 = 370, and the panel ends
    // exactly at the screen's lower edge.
    const CGFloat panelH = warnVideoTypeScaled(268) + B + warnVideoTypeScaled(68);
    _containerView = UIView::viewWithFrame(CGRectMake(0, H - panelH, W, panelH));
    _containerView->setBackgroundColor(UIColor::whiteColor());
    _maskView->addSubview(_containerView);
    _titleLab = UILabel::labelWithFrame(CGRectMake(warnVideoTypeScaled(15), warnVideoTypeScaled(15),
                                                   W - 2 * warnVideoTypeScaled(15), warnVideoTypeScaled(28)));
    _titleLab->setFont(UIFont::boldSystemFontOfSize(20));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    _titleLab->setText(NSLocalizedString("msg_simple_name_title", ""));
    _containerView->addSubview(_titleLab);
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    layout->setMinimumLineSpacing(warnVideoTypeScaled(20));
    layout->setMinimumInteritemSpacing(warnVideoTypeScaled(8));
    layout->setItemSize(CGSizeMake(warnVideoTypeScaled(158), warnVideoTypeScaled(68)));
    // At scale 1 the title ends at 43 and the grid starts at 55. In a panel of 370 that leaves 303
    // points, enough for three rows of 68 with two gaps of 20 (244), which matters because
    // scrolling is off.
    const CGFloat gridY = CGRectGetMaxY(_titleLab->frame()) + warnVideoTypeScaled(12);
    _collectionView = UICollectionView::collectionViewWithFrame(
        CGRectMake(warnVideoTypeScaled(20), gridY, W - 2 * warnVideoTypeScaled(20),
                   panelH - warnVideoTypeScaled(12) - gridY),
        layout);
    _collectionView->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _collectionView->setShowsHorizontalScrollIndicator(false);
    _collectionView->setScrollEnabled(false);
    _collectionView->setBounces(true);
    _collectionView->registerClass<SAMessageVideoTypeCell>(kTile);
    _collectionView->setDataSource(self<SAMessageWarnVideoTypeView>());
    _collectionView->setDelegate(self<SAMessageWarnVideoTypeView>());
    _collectionView->setAccessibilityIdentifier("alarmVideoTypes");
    _containerView->addSubview(_collectionView);
    // The catcher reaches down to the grid, over the panel's title strip too.
    _tapCatcher = UIView::viewWithFrame(CGRectMake(0, 0, W, CGRectGetMinY(_containerView->frame()) + gridY));
    _tapCatcher->setBackgroundColor(UIColor::clearColor());
    _tapCatcher->setAccessibilityIdentifier("alarmVideoTypesClose");
    // Added after the container so that it lies above it and receives taps on the title strip,
    // while the tiles below its lower edge still get their own.
    _maskView->addSubview(_tapCatcher);
    // The sheet owns the catcher and thereby this closure, so a strong capture would be a cycle
    // that keeps the sheet alive for good.
    std::weak_ptr<SAMessageWarnVideoTypeView> weak = self<SAMessageWarnVideoTypeView>();
    LVGesture::addTapGestureRecognizer(_tapCatcher, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto sheet = weak.lock()) sheet->hideAlertview();
    });
    // 3 combines the top-left (1) and top-right (2) bits, so the corners at the screen's lower
    // edge stay square.
    RectCorners::setRectCorners(_containerView, UIRectCorner(3), 8);
}

void SAMessageWarnVideoTypeView::setSelectIndex(NSInteger index) {
    _selectIndex = index;
    // The highlight is worked out only in cellForItemAtIndexPath, so visible tiles must be
    // configured again.
    _collectionView->reloadData();
}

void SAMessageWarnVideoTypeView::show() {
    if (auto key = UIApplication::sharedApplication()->keyWindow()) key->addSubview(self<SAMessageWarnVideoTypeView>());
    // Set outside the animation so that it is the starting state: the panel appears 10 percent too
    // large and settles to its normal size.
    _containerView->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    auto panel = _containerView;
    UIView::animateWithDuration(0.2, [panel] { panel->setTransform(CGAffineTransformIdentity); });
}

UICollectionViewCell::Ptr SAMessageWarnVideoTypeView::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                           const NSIndexPath& indexPath) {
    // The cast relies on init having registered this class under kTile.
    auto tile = std::dynamic_pointer_cast<SAMessageVideoTypeCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kTile, indexPath));
    tile->setCurIndexPath(indexPath);
    // Both colours are written for lit and unlit tiles alike, so a reused tile cannot keep an
    // earlier highlight.
    const bool lit = indexPath.row == highlightedRow();
    tile->nameLab()->setTextColor(LVColor::lv_colorWithHexString(lit ? "#46B2FF" : "#666666"));
    tile->layer()->setBorderColor(LVColor::lv_colorWithHexString(lit ? "#46B2FF" : "#F7F7F8")->CGColor());
    tile->layer()->setCornerRadius(warnVideoTypeScaled(8));
    tile->layer()->setBorderWidth(1);
    tile->setClipsToBounds(true);
    tile->setAccessibilityIdentifier("alarmVideoType" + std::to_string(indexPath.row));
    return tile;
}

CGSize SAMessageWarnVideoTypeView::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) {
    // A flow layout prefers this answer over the itemSize set in init, so the two have to be
    // changed together.
    return CGSizeMake(warnVideoTypeScaled(158), warnVideoTypeScaled(68));
}

void SAMessageWarnVideoTypeView::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    hideAlertview();
    // The inverse of highlightedRow: row 3 reports code 4, and setSelectIndex(4) lights row 3
    // again.
    if (messageWarnVideoTypeBlock) messageWarnVideoTypeBlock(indexPath.row == 0 ? 0 : indexPath.row + 1);
}

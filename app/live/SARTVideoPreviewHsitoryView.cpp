/*
 * Shows a day's recordings as a horizontal list under a header with a date button and a source
 * switch. The owner sets the date, then hands over the recordings; setDataSource stores them,
 * rewrites the header title, reloads the list and updates the empty view, all of which read the
 * same _dataSource. Taps go out through the weak delegate and load nothing here, so new content
 * arrives only when setDataSource is called again. The source can also be switched from code,
 * which moves the highlight without telling the delegate.
 */
#include "live/SARTVideoPreviewHsitoryView.h"

#include <cctype>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "live/SARTVideoPreviewHistoryItemCell.h"

namespace {

constexpr const char* kHistoryItemCell = "SARTVideoPreviewHistoryItemCell";
CGFloat historyScaled(CGFloat value) { return lvAdaptedWidth(value); }
UIColor::Ptr historyHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

UIButton::Ptr historySourceButton(const char* normal, const char* selected) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
    button->layer()->setCornerRadius(historyScaled(4));
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    return button;
}

}  // namespace

// Creates the views before the closing layoutSubviews call, which uses the header, date button,
// switch holder and list without null checks. A new subview that layoutSubviews touches has to be
// created above that call.
void SARTVideoPreviewHsitoryView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::colorWithRed(247.0 / 255, 247.0 / 255, 248.0 / 255, 1));
    std::weak_ptr<SARTVideoPreviewHsitoryView> weak = self<SARTVideoPreviewHsitoryView>();

    _headerView = NSAlloc<UIView>();
    _headerView->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), historyScaled(44)));
    _headerView->setBackgroundColor(UIColor::whiteColor());
    LVLine::addBottomLine(_headerView);
    addSubview(_headerView);

    _countBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _countBtn->setBackgroundColor(UIColor::whiteColor());
    _countBtn->setImage(UIImage::imageNamed("calendar_icon"), UIControlStateNormal);
    _countBtn->setTitleColor(historyHex("#4A4B5B"), UIControlStateNormal);
    _countBtn->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    _countBtn->setAccessibilityIdentifier("historyDate");  // what a --steps script taps for the calendar
    LVButton::setLv_touchAreaInsets(_countBtn, UIEdgeInsetsMake(8, 8, 8, 8));
    // This title with a literal 0 stands until the first refreshHeader, which words an empty list
    // differently.
    _countBtn->setTitle(NSString::stringWithFormat("%s(0%s)", NSLocalizedString("tvm_today_record", "").c_str(),
                                                   NSLocalizedString("tvm_part", "").c_str()),
                        UIControlStateNormal);
    // The strip owns the button and the button owns this handler, so the strip is captured weakly
    // to avoid a cycle.
    _countBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        auto strip = weak.lock();
        if (!strip) return;
        if (auto host = strip->delegate.lock()) host->showSelectDateView();
    }, UIControlEventTouchUpInside);
    _headerView->addSubview(_countBtn);

    _controlView = NSNew<UIView>();
    _controlView->setBackgroundColor(historyHex("#F1F2F5"));
    _controlView->layer()->setCornerRadius(historyScaled(4));
    _headerView->addSubview(_controlView);
    // The cloud button's pictures are the other way round from the SD button's.
    _cloudBtn = historySourceButton("cloud_record_video_sel_icon", "cloud_record_video_icon");
    _localBtn = historySourceButton("record_video_local_icon", "record_video_local_sel_icon");
    for (const auto& button : {_cloudBtn, _localBtn}) {
        // The button is captured weakly as well, since a handler holding its own button would keep
        // it alive for good.
        std::weak_ptr<UIButton> weakButton = button;
        button->addTarget(nullptr, [weak, weakButton](const std::shared_ptr<UIControl>&, UIEvent*) {
            auto strip = weak.lock();
            if (auto tapped = weakButton.lock(); strip && tapped) strip->sourceTapped(tapped);
        }, UIControlEventTouchUpInside);
        _controlView->addSubview(button);
    }
    _cloudBtn->setSelected(true);
    _cloudBtn->setBackgroundColor(historyHex("#46B2FF"));

    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    layout->setMinimumLineSpacing(historyScaled(10));
    layout->setMinimumInteritemSpacing(historyScaled(2));
    layout->setItemSize(CGSizeMake(historyScaled(145), historyScaled(84)));
    _collectionView = NSAlloc<UICollectionView>();
    _collectionView->initWithFrame(
        CGRectMake(0, historyScaled(44), frame.size.width, std::max<CGFloat>(0, frame.size.height - historyScaled(44))),
        layout);
    _collectionView->setBackgroundColor(UIColor::whiteColor());
    // The left inset equals the date button's x in layoutSubviews, so the first card lines up with
    // the header.
    _collectionView->setContentInset(UIEdgeInsetsMake(0, historyScaled(12), 0, 0));
    _collectionView->setShowsHorizontalScrollIndicator(false);
    _collectionView->setBounces(true);
    _collectionView->setAlwaysBounceHorizontal(true);
    _collectionView->registerClass<SARTVideoPreviewHistoryItemCell>(kHistoryItemCell);
    _collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self<SARTVideoPreviewHsitoryView>()));
    _collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self<SARTVideoPreviewHsitoryView>()));
    addSubview(_collectionView);
    // Has to follow the creation of _collectionView, because the empty view is attached to it.
    changeNoDataTipImage("vide_record_nodata", NSLocalizedString("tvm_no_record", ""));
    layoutSubviews();
}

// Sizes the date button from its current title and picture, so it must run again whenever the
// title changes. The switch holder is placed here but the two buttons inside it are not; in this
// class their frames come from changeBtnFrameOnlyCloud and recoveryBtnFrame.
void SARTVideoPreviewHsitoryView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = bounds().size.width, headerHeight = historyScaled(44);
    _headerView->setFrame(CGRectMake(0, 0, lvScreenWidth(), headerHeight));
    const CGSize title = _countBtn->titleLabel()->sizeThatFits(CGSizeMake(width, headerHeight));
    const CGSize picture = _countBtn->imageForState(UIControlStateNormal) ? _countBtn->imageForState(UIControlStateNormal)->size()
                                                                          : CGSizeZero;
    // At a scale of 1, an 80 by 17 title with an 18 by 18 picture gives a width of 80 + 18 + 6 + 4
    // = 108 and a height of 22, so y is (44 - 22) / 2 = 11.
    const CGFloat buttonWidth = title.width + picture.width + historyScaled(6) + 4;
    const CGFloat buttonHeight = std::max(title.height, picture.height) + 4;
    _countBtn->setFrame(CGRectMake(historyScaled(12), (headerHeight - buttonHeight) / 2, buttonWidth, buttonHeight));
    LVButton::lv_setImagePosition(_countBtn, 0, historyScaled(6));
    _controlView->setFrame(CGRectMake(lvScreenWidth() - historyScaled(14) - historyScaled(72),
                                      (headerHeight - historyScaled(26)) / 2, historyScaled(72), historyScaled(26)));
    // The floor of 0 keeps the height from going negative when the strip is shorter than its
    // header.
    _collectionView->setFrame(CGRectMake(0, headerHeight, width, std::max<CGFloat>(0, bounds().size.height - headerHeight)));
    refreshEmptyView();
}

// Compares the dates as day strings, so the time of day does not matter. With no date set, the
// title shows the current date in digits and not the word for today. setCurrentDate only stores
// its value, so a new date appears in the title at the next setDataSource.
void SARTVideoPreviewHsitoryView::refreshHeader() {
    std::string day;
    if (_currentDate && LVDate::lv_getDateStringWithDate(*_currentDate, "yyyy-MM-dd") ==
                            LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy-MM-dd"))
        day = NSLocalizedString("tvm_today", "");
    else
        day = LVDate::lv_getDateStringWithDate(_currentDate.value_or(NSDate::date()), "yyyy-MM-dd");
    // A date ends in a digit and so gets the space too: 2024-05-01 before Record becomes
    // "2024-05-01 Record". The casts matter because bytes of UTF-8 text can be negative as char,
    // which isalnum does not accept.
    std::string record = NSLocalizedString("tvm_record", "");
    // Languages that part words with spaces ("Today Record") need one between the day and the word.
    if (!day.empty() && !record.empty() && std::isalnum(static_cast<unsigned char>(day.back())) &&
        std::isalnum(static_cast<unsigned char>(record.front())))
        record = " " + record;
    const std::string title =
        _dataSource.empty()
            ? NSString::stringWithFormat("%s%s(%s)", day.c_str(), record.c_str(), NSLocalizedString("tvm_no_yet", "").c_str())
            : NSString::stringWithFormat("%s%s(%ld%s)", day.c_str(), record.c_str(), long(_dataSource.size()),
                                         NSLocalizedString("tvm_part", "").c_str());
    _countBtn->setTitle(title, UIControlStateNormal);
    setNeedsLayout();
    // Laying out at once, not just flagging it, makes the button fit its new title before this
    // method returns.
    layoutSubviews();
}

void SARTVideoPreviewHsitoryView::setDataSource(std::vector<SAVideoRecordFileModel::Ptr> items) {
    // The items are stored first because the title's count, the list's item count and the empty
    // view are all read from _dataSource.
    _dataSource = std::move(items);
    refreshHeader();
    _collectionView->reloadData();
    refreshEmptyView();
}

void SARTVideoPreviewHsitoryView::refreshEmptyView() {
    if (_emptyView) _emptyView->updateForItemCount(NSInteger(_dataSource.size()));
}

// Moves the highlight without calling the delegate, so the owner can set the source from code
// without getting a switch request back. It also records _currentBtn, so a later tap on the chosen
// button is ignored.
void SARTVideoPreviewHsitoryView::select(const UIButton::Ptr& chosen, const UIButton::Ptr& other) {
    other->setSelected(false);
    other->setBackgroundColor(historyHex("#F1F2F5"));
    chosen->setSelected(true);
    chosen->setBackgroundColor(historyHex("#46B2FF"));
    _currentBtn = chosen;
}

void SARTVideoPreviewHsitoryView::setCloudCloseLocal() { select(_cloudBtn, _localBtn); }
void SARTVideoPreviewHsitoryView::setLocalCloseCloud() { select(_localBtn, _cloudBtn); }

void SARTVideoPreviewHsitoryView::sourceTapped(const UIButton::Ptr& button) {
    // Tapping the source already in use does nothing, so the delegate is not asked to load it
    // again.
    if (button == _currentBtn) return;
    const UIButton::Ptr& other = button == _cloudBtn ? _localBtn : _cloudBtn;
    other->setSelected(false);
    other->setBackgroundColor(historyHex("#F1F2F5"));
    button->setBackgroundColor(historyHex("#46B2FF"));
    button->setSelected(!button->isSelected());
    _currentBtn = button;
    // Called last, so a delegate that calls back into the strip finds _currentBtn already updated.
    if (auto host = delegate.lock()) host->switchVideoSourceCloud(button == _cloudBtn);
}

// Changes visibility, frame and holder colour only. The selection, _currentBtn and
// getCloudBtnStatus stay as they were, so the caller picks the source separately with
// setCloudCloseLocal or setLocalCloseCloud.
void SARTVideoPreviewHsitoryView::changeBtnFrameOnlyCloud(bool onlyCloud) {
    _controlView->setBackgroundColor(UIColor::clearColor());
    // At a scale of 1 the button covers x 37 to 72, ending at the right edge of the 72 wide
    // holder.
    const CGRect right = CGRectMake(historyScaled(72) - historyScaled(35), 0, historyScaled(35), historyScaled(26));
    _cloudBtn->setHidden(!onlyCloud);
    _localBtn->setHidden(onlyCloud);
    (onlyCloud ? _cloudBtn : _localBtn)->setFrame(right);
}

// Undoes changeBtnFrameOnlyCloud. At a scale of 1 the cloud button covers 0 to 35 and the local
// one 37 to 72, leaving a gap of 2.
void SARTVideoPreviewHsitoryView::recoveryBtnFrame() {
    _controlView->setBackgroundColor(historyHex("#F1F2F5"));
    _cloudBtn->setHidden(false);
    _localBtn->setHidden(false);
    _cloudBtn->setFrame(CGRectMake(0, 0, historyScaled(35), historyScaled(26)));
    _localBtn->setFrame(CGRectMake(historyScaled(72) - historyScaled(35), 0, historyScaled(35), historyScaled(26)));
}

// Replaces the empty view instead of editing it, so the old one is removed first to avoid two on
// the list. The final refresh gives the new view the current item count, without waiting for the
// next setDataSource.
void SARTVideoPreviewHsitoryView::changeNoDataTipImage(const std::string& imageName, const std::string& tip) {
    if (_emptyView) _emptyView->removeFromSuperview();
    _emptyView = EmptyStateView::emptyViewWithImage(imageName, tip, "");
    _emptyView->setCoversWholeView(false);
    _emptyView->setImageSize(CGSizeMake(historyScaled(110), historyScaled(92)));
    _emptyView->setTitleOffset(historyScaled(-6));
    _emptyView->setTitleColor(historyHex("#999999"));
    _emptyView->attachTo(_collectionView);
    refreshEmptyView();
}

NSInteger SARTVideoPreviewHsitoryView::numberOfItemsInSection(UICollectionView&, NSInteger) {
    return NSInteger(_dataSource.size());
}

UICollectionViewCell::Ptr SARTVideoPreviewHsitoryView::cellForItemAtIndexPath(UICollectionView& list,
                                                                              const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SARTVideoPreviewHistoryItemCell>(
        list.dequeueReusableCellWithReuseIdentifier(kHistoryItemCell, indexPath));
    // An index past the end leaves the cell's model untouched. A negative index becomes a huge
    // size_t and fails the same test.
    if (cell && size_t(indexPath.item()) < _dataSource.size()) cell->setFileModel(_dataSource[size_t(indexPath.item())]);
    return cell;
}

void SARTVideoPreviewHsitoryView::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    // Only the position is passed on; the receiver looks it up in dataSource(), so the index is
    // valid only for the vector held at this moment.
    if (auto host = delegate.lock()) host->didHistoryVideoSelectIndex(indexPath.item());
}

CGSize SARTVideoPreviewHsitoryView::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) {
    // Repeats the item size given to the layout in initWithFrame, so the two have to change
    // together.
    return CGSizeMake(historyScaled(145), historyScaled(84));
}

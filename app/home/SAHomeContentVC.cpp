/*
 * Builds the grid of one home tab and answers its data-source, layout and delegate calls from the
 * section records in `_sources`. `viewDidLoad` creates the summary label, attaches the grid,
 * subscribes to the device, deletion and purchase notifications, then starts the first load.
 * `_type` picks the card style and `_index` picks which list an added device reloads. Item counts,
 * card sizes, header heights and backgrounds are all worked out from the same record flags, so a
 * change to one of these answers usually needs the others checked too.
 */
#include "home/SAHomeContentVC.h"

#include <algorithm>

#include "Foundation/NSNotificationCenter.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "home/SAHomelistDecorationView.h"
#include "network/SANotificationNames.h"

namespace {

const char* const kHomeCellId = "SAHomeCollectionCell";
const char* const kHomeHeaderId = "SAHomeSectionHeaderView";
const char* const kFooterId = "SAHomeSectionFooter";

CGSize contentScreenSize() { return UIScreen::mainScreen()->bounds().size; }

}  // namespace

// The notification centre keeps each block until its token is removed, and a scheduled timer is
// held by its run loop, so neither ends just because the page does.
SAHomeContentVC::~SAHomeContentVC() {
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
    if (_endRefreshTimer) _endRefreshTimer->invalidate();
}

// The match is exact and case-sensitive; an empty or other type counts as no recorder.
bool SAHomeContentVC::isRecorder(const SADeviceBaseModel& device) {
    return device.deviceType == "NVR" || device.deviceType == "DVR";
}

// The style can be set before the grid exists: `_type` is stored and `collectionView` passes it to
// the new layout. Once the grid exists, the layout gets its flag before the reload, so the new
// cards are measured and arranged in the same style.
void SAHomeContentVC::setType(NSInteger type) {
    _type = type;
    if (_layout) _layout->setIsSmallPic(type == 1);
    SAUserDefaultsTools::updateHomeListTypeBigPic(type != 0);
    if (_collectionView) _collectionView->reloadData();
}

// Creates the grid on first use and returns the same one afterwards. It calls `shared_from_this`,
// so the page must already be owned by a shared pointer; a call from the constructor would throw.
UICollectionView::Ptr SAHomeContentVC::collectionView() {
    if (_collectionView) return _collectionView;
    CGSize screen = contentScreenSize();
    CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    // A 20-point status bar gives 64, which is not above 64, so 49 points are taken off; a
    // 44-point one gives 88 and takes off 83.
    CGFloat bars = statusBar + 44 > 64 ? 83 : 49;
    _layout = NSNew<SAHomeCollectionViewLayout>();
    _layout->setMinimumLineSpacing(0);
    _layout->setMinimumInteritemSpacing(0);
    _layout->setFooterReferenceSize(CGSizeMake(screen.width, 13));
    _layout->setAdjustHeaderAndFooterLayout(true);
    _layout->setDecorationContainsHeader(true);
    _layout->setIsSmallPic(_type == 1);
    auto self = std::static_pointer_cast<SAHomeContentVC>(shared_from_this());
    _layout->setVvDelegate(self);
    // A starting frame only: on a 375 x 667 screen with a 20-point status bar the height is 667 -
    // 247 - 49 = 371. `viewDidLoad` replaces it with one fitted to the page's view.
    _collectionView = UICollectionView::collectionViewWithFrame(
        CGRectMake(0, 0, screen.width, screen.height - screen.width * 247 / 375 - bars), _layout);
    _collectionView->setBackgroundColor(UIColor::whiteColor());
    _collectionView->setShowsVerticalScrollIndicator(false);
    _collectionView->setShowsHorizontalScrollIndicator(false);
    _collectionView->registerClass<SAHomeCollectionCell>(kHomeCellId);
    _collectionView->registerClassForSupplementaryView<SAHomeSectionHeaderView>(UICollectionElementKindSectionHeader,
                                                                                kHomeHeaderId);
    _collectionView->registerClassForSupplementaryView<UICollectionReusableView>(UICollectionElementKindSectionFooter,
                                                                                 kFooterId);
    _collectionView->registerClassForSupplementaryView<SAHomelistDecorationView>(SAHomelistDecorationView::kind(),
                                                                                 SAHomelistDecorationView::kind());
    _collectionView->registerClassForSupplementaryView<SAHomelistDecorationView_noNeed>(
        SAHomelistDecorationView_noNeed::kind(), SAHomelistDecorationView_noNeed::kind());
    _collectionView->setDataSource(self);
    _collectionView->setDelegate(self);
    // The page owns the grid and the grid's refresh header keeps this block, so a strong capture
    // would form a cycle and the page would never be destroyed.
    auto weak = NSWeak<SAHomeContentVC>(this);
    MJRefresh::setMj_header(*_collectionView, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->pullToRefresh();
    }));
    return _collectionView;
}

void SAHomeContentVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    CGSize screen = contentScreenSize();
    // The shorter side sets the scale, so rotation does not change the font: 375 points give size
    // 13, 414 give about 14.4.
    CGFloat scale = std::min(screen.width, screen.height) / 375;
    _headerLab = NSNew<UILabel>();
    _headerLab->setFrame(CGRectMake(17, 0, screen.width - 34, 25));
    _headerLab->setFont(UIFont::systemFontOfSize(scale * 13, UIFontWeightRegular));
    _headerLab->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    view()->addSubview(_headerLab);

    auto grid = collectionView();
    view()->addSubview(grid);
    CGSize size = view()->bounds().size;
    // Ten points stay free on both sides, which matches the `W - 20` card widths in
    // `sizeForItemAtIndexPath`. The clamp keeps a view smaller than the margins from producing a
    // negative size.
    grid->setFrame(CGRectMake(10, 35, std::max<CGFloat>(0, size.width - 20), std::max<CGFloat>(0, size.height - 35)));
    grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // An offset given through `setContentOffSet` is applied here only; setting it later just
    // stores the number.
    grid->setContentOffset(CGPointMake(0, _contentOffSet), false);

    // The handlers hold the page weakly because their tokens are released in its destructor; a
    // strong capture would keep that destructor from ever running.
    auto weak = NSWeak<SAHomeContentVC>(this);
    auto center = NSNotificationCenter::defaultCenter();
    auto main = dispatch_get_main_queue();
    _observers.push_back(center->addObserverForName(SANotificationAddDeviceComplete, nullptr, main,
                                                    [weak](const NSNotification&) {
        auto page = weak.lock();
        if (!page) return;
        if (page->_index == 0) page->requestDevices();
        else page->requestScene();
    }));
    _observers.push_back(center->addObserverForName(SANotificationDeleteDeviceComplete, nullptr, main,
                                                    [weak](const NSNotification&) {
        if (auto page = weak.lock()) page->refreshDeviceList();
    }));
    _observers.push_back(center->addObserverForName(SANotificationCloudStorageBuySuccess, nullptr, main,
                                                    [weak](const NSNotification& note) {
        auto page = weak.lock();
        if (!page) return;
        // Only the purchase page names the channel; the result page, the order list and the detail name none,
        // and their payments must show on the cards as well.
        if (auto channel = std::dynamic_pointer_cast<SADeviceBaseModel>(note.object()))
            channel->cloudStorageStatus = "OPEN";
        page->refreshDevicList();
    }));
    refreshDeviceList();
}

NSInteger SAHomeContentVC::numberOfSectionsInCollectionView(UICollectionView&) { return NSInteger(_sources.size()); }

// A camera section, or a recorder section with `isShowIPC` set, shows all its channels. Otherwise
// a recorder shows one row: with 8 channels that is 1 card in style 0 and 2 in style 1, and with a
// single channel 1 card in either.
NSInteger SAHomeContentVC::numberOfItemsInSection(UICollectionView&, NSInteger section) {
    if (section < 0 || size_t(section) >= _sources.size()) return 0;
    const auto& record = *_sources[size_t(section)];
    NSInteger channels = NSInteger(record.channelList.size());
    if (record.isIPC || record.isShowIPC) return channels;
    if (channels == 0) return 0;
    return _type == 0 ? 1 : std::min<NSInteger>(channels, 2);
}

UICollectionViewCell::Ptr SAHomeContentVC::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) {
    auto cell = std::dynamic_pointer_cast<SAHomeCollectionCell>(view.dequeueReusableCellWithReuseIdentifier(kHomeCellId, path));
    if (!cell) return nullptr;
    cell->setType(_type);
    // A negative index turns into a huge `size_t`, so one comparison rejects both ends. A path
    // outside the list still gets a cell, only without a new model.
    if (size_t(path.section) < _sources.size()) {
        const auto& channels = _sources[size_t(path.section)]->channelList;
        if (size_t(path.item()) < channels.size()) cell->setModel(channels[size_t(path.item())]);
    }
    cell->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
    return cell;
}

UICollectionReusableView::Ptr SAHomeContentVC::viewForSupplementaryElementOfKind(UICollectionView& view,
                                                                                const std::string& kind,
                                                                                const NSIndexPath& path) {
    if (kind == UICollectionElementKindSectionHeader) {
        auto header = std::dynamic_pointer_cast<SAHomeSectionHeaderView>(
            view.dequeueReusableSupplementaryViewOfKind(kind, kHomeHeaderId, path));
        if (!header) return nullptr;
        header->setType(_type);
        SADeviceModel::Ptr record = size_t(path.section) < _sources.size() ? _sources[size_t(path.section)] : nullptr;
        header->setModel(record);
        header->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
        // Camera sections are asked for a header as well, since their header height is tiny but
        // not zero; hiding it keeps its content from showing.
        header->setHidden(!record || record->isIPC);
        return header;
    }
    if (kind == UICollectionElementKindSectionFooter) return view.dequeueReusableSupplementaryViewOfKind(kind, kFooterId, path);
    // Decoration views were registered with their kind as the reuse identifier, so the kind serves
    // as both arguments.
    return view.dequeueReusableSupplementaryViewOfKind(kind, kind, path);
}

// Widths come from the screen, not the grid. At 375 points a camera card is 355 wide in style 0
// and 177.5 in style 1; a recorder's channel card is 331 or 165.5, because its section gives up 24
// points more.
CGSize SAHomeContentVC::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& path) {
    CGFloat W = contentScreenSize().width;
    if (size_t(path.section) >= _sources.size()) return CGSizeMake(W - 20, 0.001);
    const bool cameras = _sources[size_t(path.section)]->isIPC;
    if (_type == 0) return cameras ? CGSizeMake(W - 20, lvAdaptedWidth(238)) : CGSizeMake(W - 44, lvAdaptedWidth(222));
    return cameras ? CGSizeMake((W - 20) / 2, lvAdaptedWidth(152)) : CGSizeMake((W - 44) / 2, lvAdaptedWidth(144));
}

CGSize SAHomeContentVC::referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&, NSInteger section) {
    CGFloat W = contentScreenSize().width;
    bool recorder = size_t(section) < _sources.size() && !_sources[size_t(section)]->isIPC;
    // A flow layout leaves out a header of zero height, so camera sections get a height too small
    // to see instead.
    return CGSizeMake(W - 30, recorder ? 48 : 0.0001);
}

CGSize SAHomeContentVC::referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) {
    return CGSizeMake(contentScreenSize().width, 13);
}

// Returns the `kind` function of the chosen class, whose result is the identifier registered in
// `collectionView`. A further decoration class has to be registered there too, or its dequeue
// fails.
VVCollectionDecorationLayoutDelegte::DecorationClass SAHomeContentVC::decorationViewClassOfSection(NSInteger section) {
    if (section < 0 || size_t(section) >= _sources.size() || _sources[size_t(section)]->isIPC)
        return &SAHomelistDecorationView_noNeed::kind;
    return &SAHomelistDecorationView::kind;
}

// Reports the distance and direction since the previous event: from 100 to 130 gives 30 and true,
// then back to 120 gives 10 and false. An unchanged offset also reports false.
void SAHomeContentVC::scrollViewDidScroll(UIScrollView& scrollView) {
    double offset = scrollView.contentOffset().y;
    if (auto target = delegate()) target->homeContentDidScroll(scrollView, offset, std::abs(offset - _oldOffY), offset > _oldOffY);
    // Updated even without a delegate, so one attached later gets the step since the last event,
    // not the whole distance scrolled so far.
    _oldOffY = offset;
}

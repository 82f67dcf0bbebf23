/*
 * Pages through a list of pictures, showing each from a local cache and fetching missing ones
 * through the player SDK, with share and save actions below. The current index drives the title,
 * the download icon and the transfers. One transfer runs at a time, either into the cache for
 * viewing or into a dated album folder for saving, and _isPhotoDownload tells which. startTransfer
 * begins it, and handleEvent, the timeout or leaving the page ends it. The picture list must be
 * set before the view loads, since it is dereferenced without a check.
 */
#include "timeline/SAPhotosDisplayViewController.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAPathComponent.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAPhotoOperationHelper.h"
#include "shell/GYShareSDKHandler.h"
#include "timeline/SAPicPlayBackCache.h"

namespace {

std::string photosText(const char* key) { return NSLocalizedString(key, ""); }

const std::string kPhotoCellId = "SAPicPlayBackImageCell";

// The same in portrait and landscape, so title spacing derived from it doesn't change on rotation.
double photosShorterSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height);
}

std::string documents() {
    // Empty when the system names no folder; getCapturePath then gives up instead of building a
    // path from the root.
    const auto found = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return found.empty() ? std::string() : found.front();
}

}  // namespace

// --- Event record ------------------------------------------------------------------------------------------

void QZCOCTDeviceRecDownLoadGetProgressInfoModel::initWith(const NSDictionary& json) {
    const PlistValue value(json);
    // The fields may sit under a "result" dictionary or at the top level; both forms are read the
    // same way.
    const PlistValue result = value["result"].isDictionary() ? value["result"] : value;
    const auto number = [&](const char* key) { return int(result[key].integerValue()); };
    // One non-zero frame count is enough to choose the frame fields. Otherwise the byte fields
    // fill the same two members: pos 512 with file_size 2048 gives curFrame 512, totalFrames 2048
    // and isSV7 true.
    if (number("curFrame") != 0 || number("totalFrames") != 0) {
        curFrame = number("curFrame");
        totalFrames = number("totalFrames");
        isSV7 = false;
    } else {
        curFrame = number("pos");
        totalFrames = number("file_size");
        isSV7 = true;
    }
}

// --- Cell --------------------------------------------------------------------------------------------------

void SAPicPlayBackImageCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    _containerView = NSAlloc<UIScrollView>();
    _containerView->initWithFrame(contentView()->bounds());
    _containerView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _containerView->setMinimumZoomScale(1);
    _containerView->setMaximumZoomScale(4);
    // UIScrollView asks its delegate which view to zoom, so pinching depends on the cell being set
    // here.
    _containerView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self<SAPicPlayBackImageCell>()));
    _containerView->setAccessibilityIdentifier("picViewerZoom");
    contentView()->addSubview(_containerView);
    _imageView = NSAlloc<UIImageView>();
    _imageView->initWithFrame(_containerView->bounds());
    _imageView->setContentMode(UIViewContentModeScaleAspectFit);
    _imageView->setAccessibilityIdentifier("picViewerImage");
    _containerView->addSubview(_imageView);
}

void SAPicPlayBackImageCell::setImage(UIImage::Ptr image) {
    _image = std::move(image);
    _imageView->setImage(_image);
    // Cells are reused, so a zoom left from the previous picture must not carry over to the new
    // one.
    _containerView->setZoomScale(1);
}

void SAPicPlayBackImageCell::setZoomScale(double scale) {
    _zoomScale = scale;
    _containerView->setZoomScale(1);
}

void SAPicPlayBackImageCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    _containerView->setFrame(contentView()->bounds());
    // Zooming works by transforming the image view, and a new frame at that moment would disturb
    // it. The image is therefore refitted only at scale 1.
    if (_containerView->zoomScale() == 1) _imageView->setFrame(_containerView->bounds());
}

// --- Bottom bar --------------------------------------------------------------------------------------------

void SAPhotosDisplayBottomView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    const auto make = [&](const std::string& title, const char* image, const char* identifier) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(title, UIControlStateNormal);
        button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
        button->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::fontWithName("PingFangSC-Regular", 17));
        button->setAccessibilityIdentifier(identifier);
        addSubview(button);
        return button;
    };
    _shareButton = make(photosText("mine_file_share"), "pic_share_icon", "picViewerShare");
    // The leading space keeps the title apart from the icon.
    _downLoadButton = make(" " + photosText("download"), "pic_download", "picViewerDownload");
    // The bar owns the buttons and they own these handlers, so a strong capture would keep the bar
    // alive for good.
    const std::weak_ptr<SAPhotosDisplayBottomView> weak = self<SAPhotosDisplayBottomView>();
    _shareButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) bar->shareButtonDidCliked();
    }, UIControlEventTouchUpInside);
    _downLoadButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) bar->downLoadButtonDidCliked();
    }, UIControlEventTouchUpInside);
}

void SAPhotosDisplayBottomView::layoutSubviews() {
    UIView::layoutSubviews();
    const double half = bounds().size.width / 2;
    // Both buttons keep to the top 44 points. The viewer makes the bar taller by the bottom safe
    // margin, and that strip stays free of buttons.
    _shareButton->setFrame(CGRectMake(0, 0, half, 44));
    _downLoadButton->setFrame(CGRectMake(half, 0, half, 44));
}

void SAPhotosDisplayBottomView::shareButtonDidCliked() {
    // 1 means share and 2 means download; the viewer's handler takes any value but 1 as download.
    if (handler) handler(1);
}

void SAPhotosDisplayBottomView::downLoadButtonDidCliked() {
    if (handler) handler(2);
}

// --- Viewer ------------------------------------------------------------------------------------------------

SAPhotosDisplayViewController::~SAPhotosDisplayViewController() {
    // The run loop and the SDK would both carry on after the viewer is gone, so a pending timeout
    // and a running transfer are ended here too.
    if (_dismissTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_dismissTask);
    if (_isDownLoad) QZSPlayerSDK::shareInstanceSDK()->playerStopDownLoadPicturePlayerId(_playid);
}

const UICollectionView::Ptr& SAPhotosDisplayViewController::collectionView() {
    if (!_collectionView) {
        auto layout = NSNew<UICollectionViewFlowLayout>();
        layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        // One item is a full screen wide with no spacing, so one page is one picture; the opening
        // offset in viewDidLoad counts on this. The height leaves out the navigation area, the 44
        // point bottom bar and the safe margin.
        layout->setItemSize(CGSizeMake(lvScreenWidth(), lvScreenHeight() - lvTabbarSafeBottomMargin() - 44 -
                                                             lvStatusBarAndNavigationBarHeight()));
        _collectionView = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
        _collectionView->setPagingEnabled(true);
        _collectionView->setBounces(true);
        _collectionView->setShowsHorizontalScrollIndicator(false);
        _collectionView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
        _collectionView->registerClass<SAPicPlayBackImageCell>(kPhotoCellId);
        _collectionView->setAccessibilityIdentifier("picViewerPager");
        const auto me = self<SAPhotosDisplayViewController>();
        _collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
        _collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    }
    return _collectionView;
}

const SAPhotosDisplayBottomView::Ptr& SAPhotosDisplayViewController::bottomView() {
    if (!_bottomView) {
        _bottomView = NSNew<SAPhotosDisplayBottomView>();
        const std::weak_ptr<SAPhotosDisplayViewController> weak = self<SAPhotosDisplayViewController>();
        _bottomView->handler = [weak](NSInteger which) {
            auto viewer = weak.lock();
            if (!viewer) return;
            // The viewer owns the bar and the bar owns this handler, hence the weak reference
            // taken above.
            if (which == 1) viewer->shareBtnClick();
            else viewer->downloadBtnClick();
        };
    }
    return _bottomView;
}

void SAPhotosDisplayViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    const CGRect bounds = view()->bounds();
    const double barHeight = 44 + lvTabbarSafeBottomMargin();
    collectionView()->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - barHeight));
    // Kept hidden and nearly transparent until the delayed block below has moved to the opening
    // picture, so the first page isn't seen flashing by.
    _collectionView->setHidden(true);
    _collectionView->setAlpha(0.1);
    view()->addSubview(_collectionView);
    bottomView()->setFrame(CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
    _bottomView->layer()->setShadowColor(CGColor::rgb(0, 0, 0, 0.03));
    _bottomView->layer()->setShadowOffset(CGSizeMake(0, -1));
    _bottomView->layer()->setShadowOpacity(1);
    _bottomView->layer()->setShadowRadius(4);
    view()->addSubview(_bottomView);
    // Brings the requested index into the list: with 5 pictures, 7 becomes 4. The size is made
    // signed before 1 is subtracted, because an unsigned 0 - 1 would wrap; an empty list gives
    // index 0.
    _index = std::clamp<NSInteger>(_index, 0, std::max<NSInteger>(0, NSInteger(_pictures->size()) - 1));
    _collectionView->reloadData();
    setNavBarItem();
    const std::weak_ptr<SAPhotosDisplayViewController> weak = self<SAPhotosDisplayViewController>();
    // The order inside matters. The pager is shown and laid out first so that it has content to
    // scroll over, and _opened is set before the jump so that scrollViewDidScroll accepts the new
    // offset. With a width of 390, index 3 lands at 1170.
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(0.3, [weak] {
        auto viewer = weak.lock();
        if (!viewer) return;
        viewer->_collectionView->setHidden(false);
        viewer->_collectionView->layoutIfNeeded();
        viewer->_opened = true;
        viewer->_collectionView->setContentOffset(CGPointMake(lvScreenWidth() * double(viewer->_index), 0), false);
        UIView::animateWithDuration(0.4, [viewer] { viewer->_collectionView->setAlpha(1); });
    });
    // The jump to the opening picture isn't animated and brings no deceleration event, so its
    // picture has to be requested here.
    loadImage();
}

void SAPhotosDisplayViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // The transfer doesn't outlive the visit. Its timeout is cancelled as well, or it would fire
    // after the page has gone.
    if (_isDownLoad) stopDownload();
    cancelDismiss();
    STProgressHUD::dismiss();
}

std::string SAPhotosDisplayViewController::imageName_time(NSInteger index) const {
    // An empty name stands for "no usable picture": index out of range, no device model, or a null
    // entry. Callers test for it before they touch the list or build a path.
    if (index < 0 || index >= NSInteger(_pictures->size()) || !_deviceModel || !(*_pictures)[size_t(index)]) return {};
    // The same name is used in the cache and in the album, which is what lets isSaved find a
    // picture by name alone.
    return SAPicPlayBackCache::cacheName(_deviceModel->deviceSn, *(*_pictures)[size_t(index)]);
}

bool SAPhotosDisplayViewController::readsAsImage(const std::string& path) {
    // The file must decode as an image; merely existing isn't enough.
    return !path.empty() && UIImage::imageWithContentsOfFile(path) != nullptr;
}

UIImage::Ptr SAPhotosDisplayViewController::cellImageWithIndexPath(NSInteger index) const {
    const std::string name = imageName_time(index);
    UIImage::Ptr image;
    if (SAPicPlayBackCache::holds(name)) image = UIImage::imageWithContentsOfFile(SAPicPlayBackCache::pathForName(name));
    // The placeholder covers both a picture not yet cached and a cached file that doesn't decode.
    return image ? image : UIImage::imageNamed("pic_playback_deafult");
}

std::string SAPhotosDisplayViewController::captureFolder() {
    const std::string user = SAVideoTool::mediaUserName();
    // The user name becomes a directory name, so one that fails the component check gives an empty
    // folder, on which both callers stop.
    if (!SAIsSafePathComponent(user)) return {};
    return user + "/SASS_Capture";
}

std::string SAPhotosDisplayViewController::getCapturePath(NSInteger index) const {
    // This getter has side effects: it creates the day folder and deletes a file already at the
    // path. Call it only when about to write the picture.
    const std::string name = imageName_time(index), folder = captureFolder(), root = documents();
    if (name.empty() || folder.empty() || root.empty()) return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The folder is named after today, not the day of the picture. tm_year counts from 1900 and
    // tm_mon from 0, so 124, 2 and 5 give "20240305".
    const std::string day = NSString::stringWithFormat("%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::string dayFolder = root + "/" + folder + "/" + day;
    auto manager = NSFileManager::defaultManager();
    manager->createDirectoryAtPath(dayFolder, true, {});
    const std::string path = dayFolder + "/" + name;
    if (manager->fileExistsAtPath(path)) manager->removeItemAtPath(path);
    return path;
}

bool SAPhotosDisplayViewController::isSaved(NSInteger index) const {
    // Without a name or a folder the picture counts as not saved. Looking through all day folders
    // matters because getCapturePath files by the day of saving, so a copy may lie under an
    // earlier date.
    const std::string name = imageName_time(index), folder = captureFolder();
    if (name.empty() || folder.empty()) return false;
    // By exact name in any day folder.
    for (const auto& [day, names] : SAPhotoOperationHelper::getAllFileNamesWithPath(folder))
        if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    return false;
}

void SAPhotosDisplayViewController::setDownloadImage(const std::string& name) {
    _downloadImage = name;
    bottomView()->downLoadButton()->setImage(UIImage::imageNamed(name), UIControlStateNormal);
}

void SAPhotosDisplayViewController::setNavBarItem() {
    const double s = photosShorterSide();
    // The views are built once; later calls only refresh the texts, the sizes and the download
    // icon.
    if (!_titleView) {
        _titleView = UIView::viewWithFrame(CGRectZero);
        _titleView->setBackgroundColor(UIColor::clearColor());
        _titleLable = NSNew<UILabel>();
        _titleLable->setFont(UIFont::systemFontOfSize(18));
        _timeLable = NSNew<UILabel>();
        _timeLable->setFont(UIFont::systemFontOfSize(10));
        for (const auto& label : {_titleLable, _timeLable}) {
            label->setBackgroundColor(UIColor::clearColor());
            label->setTextColor(UIColor::colorWithWhite(0.2, 1));
            label->setTextAlignment(NSTextAlignmentCenter);
            _titleView->addSubview(label);
        }
        _titleLable->setAccessibilityIdentifier("picViewerPosition");
        _timeLable->setAccessibilityIdentifier("picViewerTime");
    }
    // The index starts at 0 and the shown position at 1. The total is the separate _total, not the
    // length of the loaded list.
    _titleLable->setText(NSString::stringWithFormat("%d/%d", int(_index + 1), int(_total)));
    std::string time;
    // An empty list, a null picture or a picture without a time leaves the time label blank.
    if (_index >= 0 && _index < NSInteger(_pictures->size()) && (*_pictures)[size_t(_index)] && (*_pictures)[size_t(_index)]->time) {
        const auto& t = *(*_pictures)[size_t(_index)]->time;
        const auto two = [](const std::string& text) { return SAPicPlayBackCache::changeLowTen(NSString::integerValue(text)); };
        time = two(t.hour) + ":" + two(t.min) + ":" + two(t.sec);
    }
    _timeLable->setText(time);
    _titleLable->sizeToFit();
    _timeLable->sizeToFit();
    const CGSize a = _titleLable->frame().size, b = _timeLable->frame().size;
    const double width = std::max(a.width, b.width);
    // The extra height is twice the gap between the labels, so the same space stays below the
    // time. With a shorter side of 375 the gap is 5 points and the extra 10.
    _titleView->setFrame(CGRectMake(0, 0, width, a.height + b.height + 20 * s / 750));
    _titleLable->setFrame(CGRectMake((width - a.width) / 2, 0, a.width, a.height));
    _timeLable->setFrame(CGRectMake((width - b.width) / 2, a.height + 10 * s / 750, b.width, b.height));
    navigationItem()->setTitleView(_titleView);
    // Looked up again on each refresh, because the icon belongs to the current picture and not to
    // the viewer.
    setDownloadImage(isSaved(_index) ? "pic_download_h" : "pic_download");
}

void SAPhotosDisplayViewController::resetImage() { setNavBarItem(); }

UICollectionViewCell::Ptr SAPhotosDisplayViewController::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                              const NSIndexPath& indexPath) {
    // The cast holds because this identifier is registered for this cell class only.
    auto cell = std::static_pointer_cast<SAPicPlayBackImageCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kPhotoCellId, indexPath));
    cell->setZoomScale(1);
    cell->setImage(cellImageWithIndexPath(indexPath.item()));
    return cell;
}

void SAPhotosDisplayViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    // Until the pager has moved to the opening picture, its offset says nothing of the index.
    if (&scrollView != _collectionView.get() || !_opened) return;
    const double w = scrollView.bounds().size.width;
    // Guards the division by the width below and the upper clamp limit, which would be -1 for an
    // empty list.
    if (w < 1 || _pictures->empty()) return;
    // Rounds to the nearest page, so the index changes halfway. With a width of 390, offset 600
    // gives floor(405 / 390) + 1 = 2. Bouncing past the first page can give -1, which the clamp
    // turns into 0.
    const NSInteger page = NSInteger(std::floor((scrollView.contentOffset().x - w / 2) / w)) + 1;
    const NSInteger kept = std::clamp<NSInteger>(page, 0, NSInteger(_pictures->size()) - 1);
    // Scroll events come in quick succession, and a refresh searches the album folders, so it is
    // done only when the page changes.
    if (kept == _index && _titleView) return;
    _index = kept;
    resetImage();
}

void SAPhotosDisplayViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    // Pictures are requested once the pager has come to rest, so pages merely swiped past start no
    // transfer.
    if (&scrollView == _collectionView.get()) loadImage();
}

void SAPhotosDisplayViewController::cancelDismiss() {
    if (_dismissTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_dismissTask);
    // 0 means that no timeout is pending.
    _dismissTask = 0;
}

void SAPhotosDisplayViewController::startTransfer(bool album, const std::string& path) {
    STProgressHUD::show();
    cancelDismiss();
    const std::weak_ptr<SAPhotosDisplayViewController> weak = self<SAPhotosDisplayViewController>();
    // Limits how long the transfer may take. The id is cleared first, since a block that has fired
    // is no longer there to cancel.
    _dismissTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kTimeOut, [weak] {
        if (auto viewer = weak.lock()) {
            viewer->_dismissTask = 0;
            viewer->downloadDismiss();
        }
    });
    // Must come before _isPhotoDownload and _picPath are overwritten, because stopDownload uses
    // the old values to remove an unfinished album file.
    if (_isDownLoad) stopDownload();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Relies on a valid index and a non-null picture. Both callers ensure this by going on only
    // with a non-empty name or path, which imageName_time gives for no other case.
    const auto& picture = *(*_pictures)[size_t(_index)];
    _isPhotoDownload = album;
    _picPath = path;
    // Set after the old transfer is stopped, because stopDownload clears the delegate.
    sdk->setPlayerBackDownFileDelegate(std::static_pointer_cast<DownFileDelegate>(self<SAPhotosDisplayViewController>()));
    _playid = sdk->playerStartDownloadPictureInfo(_connectJsonString, picture.path, _picPath);
    ++_transfersStarted;
    // A negative id means that the SDK didn't start the transfer.
    _isDownLoad = _playid >= 0;
    if (!_isDownLoad) {
        // Refused at once: told as a failed transfer.
        _isDownLoad = true;
        // The flag is raised first because handleEvent ignores events while nothing is running.
        // State 2 then takes the usual failure path, which clears the path, the HUD and the
        // timeout.
        handleEvent(_playid, 2);
    }
}

void SAPhotosDisplayViewController::loadImage() {
    const std::string name = imageName_time(_index);
    // Nothing is fetched for a picture already in the cache, so coming back to a page costs no
    // transfer.
    if (name.empty() || SAPicPlayBackCache::holds(name)) return;
    const std::string path = SAPicPlayBackCache::pathForName(name);
    if (path.empty()) return;
    startTransfer(false, path);
}

void SAPhotosDisplayViewController::shareBtnClick() {
    const std::string name = imageName_time(_index);
    UIImage::Ptr image;
    // Sharing works from the cached copy or the placeholder and starts no transfer of its own.
    if (SAPicPlayBackCache::holds(name)) image = UIImage::imageWithContentsOfFile(SAPicPlayBackCache::pathForName(name));
    else image = UIImage::imageNamed("pic_playback_deafult");
    GYShareSDKHandler::shareImage(image, self<SAPhotosDisplayViewController>());
}

void SAPhotosDisplayViewController::downloadBtnClick() {
    if (_index < 0 || _index >= NSInteger(_pictures->size())) return;
    // A saved picture isn't written a second time; only the icon is brought up to date.
    if (isSaved(_index)) return setDownloadImage("pic_download_h");
    const std::string name = imageName_time(_index);
    const std::string cached = SAPicPlayBackCache::pathForName(name);
    if (SAPicPlayBackCache::holds(name)) {
        // A cached file that doesn't decode falls through to a fresh transfer below.
        if (auto image = UIImage::imageWithContentsOfFile(cached)) {
            const std::string path = getCapturePath(_index);
            const auto data = UIImagePNGRepresentation(image);
            // An empty path or missing PNG data ends the test before anything is written. The
            // write is atomic, so a failed one leaves no half-written file at the path.
            if (path.empty() || !data || !data->writeToFile(path, true)) {
                // Despite its key, the text ending in 0 is used for failures and the one ending in
                // 2 for success, both here and after a transfer.
                STProgressHUD::saas_otherShowErrorWithStatus(photosText("operationDownloadSuccess0"));
                return;
            }
            setDownloadImage("pic_download_h");
            _picPath = path;
            STProgressHUD::saas_otherShowErrorWithStatus(photosText("operationDownloadSuccess2"));
            return;
        }
    }
    const std::string path = getCapturePath(_index);
    if (path.empty()) return STProgressHUD::saas_otherShowErrorWithStatus(photosText("operationDownloadSuccess0"));
    // Goes straight to the album path; handleEvent checks the file and turns it into PNG once it
    // has arrived.
    startTransfer(true, path);
}

void SAPhotosDisplayViewController::downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) {
    QZCOCTDeviceRecDownLoadGetProgressInfoModel record;
    record.initWith(withJsonData);
    record.status = withEventState;
    // Only these four states end a transfer, and handleEvent counts 5 as success and the others as
    // failure. Any other state is dropped here, before anything reaches the main queue.
    if (record.status != 2 && record.status != 3 && record.status != 5 && record.status != 6) return;
    const std::weak_ptr<SAPhotosDisplayViewController> weak = self<SAPhotosDisplayViewController>();
    // Views and transfer state are changed on the main queue. By the time the block runs the
    // viewer may be gone or on to another transfer, hence the weak reference and the id passed
    // along.
    dispatch_async(dispatch_get_main_queue(), [weak, playerId, state = record.status] {
        if (auto viewer = weak.lock()) viewer->handleEvent(playerId, state);
    });
}

void SAPhotosDisplayViewController::handleEvent(int playerId, int state) {
    // A stopped transfer's late event finds another id running, or none.
    if (!_isDownLoad || playerId != _playid) return;
    // Cleared at once, so a second closing event for the same id is ignored.
    _isDownLoad = false;
    auto manager = NSFileManager::defaultManager();
    // Whatever a failed transfer left is removed, so that it can't later pass for a cached or
    // saved picture.
    if (state != 5) manager->removeItemAtPath(_picPath);
    if (!_isPhotoDownload) {
        STProgressHUD::dismiss();
        cancelDismiss();
        // The cells read from the cache, so a reload is what replaces the placeholder with the new
        // picture.
        if (state == 5) collectionView()->reloadData();
        else STProgressHUD::saas_otherShowErrorWithStatus(photosText("second_setting_playback_pic_download_error4"));
        return;
    }
    _isPhotoDownload = false;
    bool saved = false;
    if (state == 5) {
        // What came must be a picture; it is kept as PNG, else removed.
        if (auto image = UIImage::imageWithContentsOfFile(_picPath)) {
            // The picture is encoded again and written over the received file. If encoding or
            // writing fails, saved stays false and the file is removed below.
            const auto data = UIImagePNGRepresentation(image);
            saved = data && data->writeToFile(_picPath, true);
        }
        if (!saved) manager->removeItemAtPath(_picPath);
    }
    collectionView()->reloadData();
    playBackDownloadProgressState(saved ? 0 : 1, _picPath);
}

void SAPhotosDisplayViewController::playBackDownloadProgressState(int state, const std::string&) {
    // The HUD is closed before the result is shown, since closing it afterwards would take the
    // message away too.
    STProgressHUD::dismiss();
    cancelDismiss();
    if (state == 0) {
        STProgressHUD::saas_otherShowErrorWithStatus(photosText("operationDownloadSuccess2"));
        setDownloadImage("pic_download_h");
    } else {
        // The icon is left as it was, so the picture still counts as not saved and can be tried
        // again.
        STProgressHUD::saas_otherShowErrorWithStatus(photosText("operationDownloadSuccess0"));
    }
}

void SAPhotosDisplayViewController::downloadDismiss() {
    STProgressHUD::dismiss();
    // When the transfer has already ended, closing the HUD is all that is left to do.
    if (!_isDownLoad) return;
    // The message is chosen before stopDownload, which resets _isPhotoDownload.
    STProgressHUD::saas_otherShowErrorWithStatus(_isPhotoDownload
                                                     ? photosText("operationDownloadSuccess0")
                                                     : photosText("second_setting_playback_pic_download_error4"));
    stopDownload();
}

void SAPhotosDisplayViewController::stopDownload() {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Detached before the stop, so the SDK has no delegate here to tell about the cancelled
    // transfer.
    sdk->setPlayerBackDownFileDelegate({});
    sdk->playerStopDownLoadPicturePlayerId(_playid);
    // The SDK removes an unfinished file; an album path never keeps a part of a picture.
    if (_isPhotoDownload) NSFileManager::defaultManager()->removeItemAtPath(_picPath);
    // Reset last, because the removal above still needs _isPhotoDownload. From here on, an event
    // already queued for the old transfer is turned away by handleEvent.
    _isDownLoad = false;
    _isPhotoDownload = false;
}

#pragma once
// The picture viewer of picture playback: a day's timed snapshots one at a time, full width, in a horizontal
// pager, each zoomable to four times; the title shows "%d/%d" and the picture's time; the bottom bar shares the
// picture or saves it into the local album (Documents/<user>/SASS_Capture/<today>/). A picture missing from
// the picture cache is fetched through the player SDK for the page the user settles on.
//
// State stays on the main queue: the SDK's events are re-posted there and only the running transfer's id counts.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"
#include "timeline/SAPicPlayBackModel.h"

// A transfer event's record; the viewer reads only status.
class QZCOCTDeviceRecDownLoadGetProgressInfoModel : public NSObject {
public:
    int status = 0, curFrame = 0, totalFrames = 0;
    bool isSV7 = false;
    void initWith(const NSDictionary& json);
};

// The pager cell: a zooming scroll view (1 to 4) around an aspect-fit picture.
class SAPicPlayBackImageCell : public UICollectionViewCell, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<SAPicPlayBackImageCell>;
    void initWithFrame(CGRect frame) override;
    const UIScrollView::Ptr& containerView() const { return _containerView; }
    const UIImageView::Ptr& imageView() const { return _imageView; }
    const UIImage::Ptr& image() const { return _image; }
    void setImage(UIImage::Ptr image);
    double zoomScale() const { return _zoomScale; }
    void setZoomScale(double scale);
    void layoutSubviews() override;
    UIView::Ptr viewForZoomingInScrollView(UIScrollView&) override { return _imageView; }

private:
    UIScrollView::Ptr _containerView;
    UIImageView::Ptr _imageView;
    UIImage::Ptr _image;
    double _zoomScale = 1;
};

class SAPhotosDisplayBottomView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPhotosDisplayBottomView>;
    void initWithFrame(CGRect frame) override;
    const UIButton::Ptr& shareButton() const { return _shareButton; }
    const UIButton::Ptr& downLoadButton() const { return _downLoadButton; }
    std::function<void(NSInteger)> handler;
    void shareButtonDidCliked();
    void downLoadButtonDidCliked();
    void layoutSubviews() override;

private:
    UIButton::Ptr _shareButton, _downLoadButton;
};

class SAPhotosDisplayViewController : public SABaseViewController,
                                      public UICollectionViewDataSource,
                                      public UICollectionViewDelegate,
                                      public DownFileDelegate {
public:
    using Ptr = std::shared_ptr<SAPhotosDisplayViewController>;
    using Pictures = std::vector<SAPicPlayBackModel_Result_Imge::Ptr>;
    static constexpr NSTimeInterval kTimeOut = 10;

    ~SAPhotosDisplayViewController() override;

    const std::shared_ptr<Pictures>& playBackPicListArray() const { return _pictures; }
    void setPlayBackPicListArray(std::shared_ptr<Pictures> pictures) { _pictures = pictures ? std::move(pictures) : std::make_shared<Pictures>(); }
    NSInteger index() const { return _index; }
    void setIndex(NSInteger index) { _index = index; }
    NSInteger total() const { return _total; }
    void setTotal(NSInteger total) { _total = total; }
    const std::shared_ptr<SAChannelModel>& deviceModel() const { return _deviceModel; }
    void setDeviceModel(std::shared_ptr<SAChannelModel> model) { _deviceModel = std::move(model); }
    // Holds the device's password: in memory only.
    void setConnectJsonString(const std::string& text) { _connectJsonString = text; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void setNavBarItem();
    void resetImage();
    void loadImage();
    UIImage::Ptr cellImageWithIndexPath(NSInteger index) const;
    std::string imageName_time(NSInteger index) const;
    // Today's album path of the picture (the day folder made, an old file there removed); empty when refused.
    std::string getCapturePath(NSInteger index) const;
    // The user's album folder, relative to Documents: <user>/SASS_Capture.
    static std::string captureFolder();
    bool isSaved(NSInteger index) const;
    void shareBtnClick();
    void downloadBtnClick();
    void playBackDownloadProgressState(int state, const std::string& savePath);
    void downloadDismiss();
    void stopDownload();

    void downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override { return NSInteger(_pictures->size()); }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

    bool isDownLoad() const { return _isDownLoad; }
    bool isPhotoDownload() const { return _isPhotoDownload; }
    const std::string& picPath() const { return _picPath; }
    int playid() const { return _playid; }
    const UICollectionView::Ptr& collectionView();
    const SAPhotosDisplayBottomView::Ptr& bottomView();
    const UILabel::Ptr& titleLable() const { return _titleLable; }
    const UILabel::Ptr& timeLable() const { return _timeLable; }
    const UIView::Ptr& titleView() const { return _titleView; }
    // The Download button's image name now.
    const std::string& downloadImageName() const { return _downloadImage; }
    int transfersStarted() const { return _transfersStarted; }

private:
    void startTransfer(bool album, const std::string& path);
    void handleEvent(int playerId, int state);
    void setDownloadImage(const std::string& name);
    void cancelDismiss();
    // Whether the file at the path reads as a picture.
    static bool readsAsImage(const std::string& path);

    std::shared_ptr<Pictures> _pictures = std::make_shared<Pictures>();
    NSInteger _index = 0, _total = 0;
    std::shared_ptr<SAChannelModel> _deviceModel;
    std::string _connectJsonString;
    bool _isDownLoad = false, _isPhotoDownload = false;
    std::string _picPath, _downloadImage = "pic_download";
    int _playid = -1;
    UIView::Ptr _titleView;
    UILabel::Ptr _titleLable, _timeLable;
    UICollectionView::Ptr _collectionView;
    SAPhotosDisplayBottomView::Ptr _bottomView;
    NSRunLoop::TaskID _dismissTask = 0;
    int _transfersStarted = 0;
    bool _opened = false;
};

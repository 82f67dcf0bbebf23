#pragma once
// The one manager of the live page's video windows. So far it holds what a video window asks of it: the
// split layouts' pager (hidden while one window shows), the two layout-switch guards, and the
// reconnection of windows. Main thread only.

#include <memory>
#include <vector>

#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"
#include "network/devicelink/SAVideoView.h"

class SAAllConnectViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SAAllConnectViewController>;

    // Made on first use; lives for the rest of the process.
    static Ptr shareAllVideoManageVC();

    // The pager of the 4/9/16-window layouts; none until a live page places one.
    const UIScrollView::Ptr& moreVideoView() const { return _moreVideoView; }
    void setMoreVideoView(UIScrollView::Ptr view) { _moreVideoView = std::move(view); }
    // NO while a switch to the single layout / to a split layout must not start.
    bool isChangeSingle() const { return _isChangeSingle; }
    void setIsChangeSingle(bool value) { _isChangeSingle = value; }
    bool isChnageMore() const { return _isChnageMore; }
    void setIsChnageMore(bool value) { _isChnageMore = value; }

    // Connects the windows again: each shows its loading text, its error-code button hidden, its scene
    // picture and error code 0, then the channels' realtime connection data is asked for. That request
    // is not available yet, so each window then fails as on a request that could not be sent
    // ("tvm_connect_fail", with the retry icon), on the main queue.
    void getMts(const std::vector<SAVideoView::Ptr>& windows);

    // The live page's video windows, window i showing local channel i + 1.
    const std::vector<SAVideoView::Ptr>& videosArray() const { return _videosArray; }
    void setVideosArray(std::vector<SAVideoView::Ptr> windows) { _videosArray = std::move(windows); }

private:
    std::vector<SAVideoView::Ptr> _videosArray;
    UIScrollView::Ptr _moreVideoView;
    bool _isChangeSingle = false;
    bool _isChnageMore = false;
};

/*
 * Runs a fallback chain of banner sources named by the texts in _sortArray. startAdName makes or
 * reuses the banner of one source and loads it; a load failure drops that banner through
 * removeAdSource and moves on through sureAdSort, until the last name fails and the strip takes
 * itself out. Banner work goes through onMain as a block, and _removed ends the chain: once it is
 * set no banner is started and the close block is not called again.
 */
#include "shell/SAVideoADView.h"

#include <algorithm>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "network/SAAppSettings.h"
#include "shell/SAADSort.h"
#include "shell/SAOnMain.h"
#include "shell/SAThridSdkConfig.h"

namespace {

// These texts are the keys of the chain: the order, the start and the removal compare them
// exactly.
const char* const kVideoAdChuanshanjia = "chuanshanjia";
const char* const kVideoAdGuangdiantong = "guangdiantong";

std::string videoAdDisplayName(const std::string& name) {
    if (name == kVideoAdChuanshanjia) return "穿山甲";
    if (name == kVideoAdGuangdiantong) return "广点通";
    return name;
}

CGFloat bannerWidth() { return std::min(lvScreenWidth(), lvScreenHeight()); }

}  // namespace

void SAVideoADView::initWithFrame(CGRect frame, bool withIsShow) {
    UIView::initWithFrame(frame);
    if (!withIsShow) return;
    _sortArray = localAdSDKSort();
    if (!_sortArray.empty()) startAdName(_sortArray.front());
}

const std::vector<std::string>& SAVideoADView::defaultSources() {
    static const std::vector<std::string> names = {kVideoAdChuanshanjia, kVideoAdGuangdiantong};
    return names;
}

std::vector<std::string> SAVideoADView::localAdSDKSort() const {
    return SAADSort::order(defaultSources(), NSUserDefaults::standardUserDefaults()->objectForKey("bottomBannerAd"));
}

CGFloat SAVideoADView::bannerHeight() const { return lvAdaptedWidth(60); }

void SAVideoADView::onMain(std::function<void(SAVideoADView&)> block) { SAOnMain(*this, std::move(block)); }

void SAVideoADView::startAdName(const std::string& name) {
    onMain([name](SAVideoADView& strip) {
        // A start may have been queued before the strip was removed; without this test it would
        // load an advertisement for a strip that is gone.
        if (strip._removed) return;
        auto self = strip.self<SAVideoADView>();
        CGRect bannerFrame = CGRectMake(0, 0, bannerWidth(), strip.bannerHeight());
        if (name == kVideoAdChuanshanjia) {
            // A banner is built once and reused until removeAdSource drops it; a second start just
            // loads it again.
            if (!strip._csjBannerView) {
                strip._csjBannerView = NSAlloc<BUNativeExpressBannerView>();
                strip._csjBannerView->initWithSlotID(SAThridSdkConfig::csjBannerId(),
                                                     SAVideoTool::getCurrentViewController(), bannerFrame.size,
                                                     refreshInterval);
                strip._csjBannerView->setDelegate(std::weak_ptr<BUNativeExpressBannerViewDelegate>(self));
            }
            strip.addSubview(strip._csjBannerView);
            strip._csjBannerView->loadAdData();
            strip._csjBannerView->setFrame(bannerFrame);
        } else if (name == kVideoAdGuangdiantong) {
            if (!strip._gdtBannerView) {
                std::string placement = SAThridSdkConfig::gdtBannerId();
                if (placement.empty()) placement = SAAppSettings::shared().outsideSDK.gdtDefaultBannerId;
                strip._gdtBannerView = NSAlloc<GDTUnifiedBannerView>();
                strip._gdtBannerView->initWithFrame(bannerFrame, placement, SAVideoTool::getCurrentViewController());
                strip._gdtBannerView->setAnimated(true);
                strip._gdtBannerView->setAutoSwitchInterval(refreshInterval);
                strip._gdtBannerView->setDelegate(std::weak_ptr<GDTUnifiedBannerViewDelegate>(self));
            }
            if (strip._gdtBannerView->superview()) strip._gdtBannerView->removeFromSuperview();
            strip.addSubview(strip._gdtBannerView);
            strip._gdtBannerView->loadAdAndShow();
        } else {
            return;
        }
        if (NSUserDefaults::standardUserDefaults()->boolForKey("adDebug"))
            STProgressHUD::saas_otherShowErrorWithStatus(videoAdDisplayName(name) + "广告");
    });
}

void SAVideoADView::sureAdSort(const std::string& name) {
    auto found = std::find(_sortArray.begin(), _sortArray.end(), name);
    // With the order chuanshanjia, guangdiantong, the first name starts the second; the second, or
    // a name that is not in the order, starts nothing.
    if (found == _sortArray.end() || found + 1 == _sortArray.end()) return;
    startAdName(*(found + 1));
}

void SAVideoADView::removeAdSource(const std::string& name, bool withIsForce) {
    onMain([name, withIsForce](SAVideoADView& strip) {
        // The banner is dropped even when the strip stays, so a later start of this source builds
        // a new one.
        if (name == kVideoAdChuanshanjia && strip._csjBannerView) {
            strip._csjBannerView->removeFromSuperview();
            strip._csjBannerView.reset();
        } else if (name == kVideoAdGuangdiantong && strip._gdtBannerView) {
            strip._gdtBannerView->removeFromSuperview();
            strip._gdtBannerView->setDelegate({});
            strip._gdtBannerView.reset();
        }
        // An unforced removal of the first of two sources stops here and leaves the strip for the
        // next one; the last source, or force, takes the strip out.
        bool isLast = !strip._sortArray.empty() && strip._sortArray.back() == name;
        if (!withIsForce && !isLast) return;
        // Removal is final: the host hears it once.
        if (strip._removed) return;
        // Set before the host is told, so that a removal made from its block ends at the test
        // above.
        strip._removed = true;
        // Leaving the superview can release another owner's last reference to the strip, so this
        // one keeps it alive until the close block has run.
        auto keep = strip.self<SAVideoADView>();
        strip.removeFromSuperview();
        if (strip._closeAdBackBlock) strip._closeAdBackBlock();
    });
}

void SAVideoADView::nativeExpressBannerAdViewDidLoadFail(BUNativeExpressBannerView&, const NSError&) {
    onMain([](SAVideoADView& strip) {
        // Removal comes first: if this was the last source the strip is finished and sureAdSort
        // finds no next name, else the next one starts in the strip.
        strip.removeAdSource(kVideoAdChuanshanjia, false);
        strip.sureAdSort(kVideoAdChuanshanjia);
    });
}

void SAVideoADView::nativeExpressBannerAdViewRenderFail(BUNativeExpressBannerView&, const NSError&) {
    onMain([](SAVideoADView& strip) { strip.sureAdSort(kVideoAdChuanshanjia); });
}

void SAVideoADView::nativeExpressBannerAdViewDislikeWithReason(BUNativeExpressBannerView& bannerView,
                                                               const std::vector<std::string>&) {
    // The reported banner is held through the fade, since the strip may drop its own reference
    // meanwhile.
    auto reported = std::static_pointer_cast<BUNativeExpressBannerView>(bannerView.shared_from_this());
    onMain([reported](SAVideoADView& strip) {
        std::weak_ptr<SAVideoADView> weak = strip.self<SAVideoADView>();
        UIView::animateWithDuration(
            0.25, [reported] { reported->setAlpha(0); },
            [reported, weak](bool) {
                reported->removeFromSuperview();
                auto strip = weak.lock();
                // Only the strip's current banner closes the strip; one that was replaced during
                // the 0.25 s fade just disappears.
                if (strip && reported == strip->_csjBannerView) strip->removeAdSource(kVideoAdChuanshanjia, true);
            });
    });
}

void SAVideoADView::unifiedBannerViewFailedToLoad(GDTUnifiedBannerView&, const NSError&) {
    onMain([](SAVideoADView& strip) {
        strip.removeAdSource(kVideoAdGuangdiantong, false);
        strip.sureAdSort(kVideoAdGuangdiantong);
    });
}

void SAVideoADView::unifiedBannerViewWillClose(GDTUnifiedBannerView&) {
    onMain([](SAVideoADView& strip) { strip.removeAdSource(kVideoAdGuangdiantong, true); });
}

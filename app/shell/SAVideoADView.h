#pragma once
// The advertising strip under the live view's video windows: asks two advertising networks for a banner
// in the configured order ("bottomBannerAd"), and removes itself, telling its host, when the last fails
// or the person closes or dislikes the banner. The networks' reports may come from other threads; the
// strip re-posts them to the main queue.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BUAdSDK/BUAdSDK.h"
#include "GDTMobSDK/GDTMobSDK.h"
#include "UIKit/UIView.h"

class SAVideoADView : public UIView,
                      public BUNativeExpressBannerViewDelegate,
                      public GDTUnifiedBannerViewDelegate {
public:
    using Ptr = std::shared_ptr<SAVideoADView>;
    static constexpr NSInteger refreshInterval = 30;

    // With isShow the strip builds its order and starts the first source at once; else it stays empty.
    void initWithFrame(CGRect frame, bool withIsShow);

    const std::vector<std::string>& sortArray() const { return _sortArray; }
    const BUNativeExpressBannerView::Ptr& csjBannerView() const { return _csjBannerView; }
    const GDTUnifiedBannerView::Ptr& gdtBannerView() const { return _gdtBannerView; }
    void setCloseAdBackBlock(std::function<void()> block) { _closeAdBackBlock = std::move(block); }

    static const std::vector<std::string>& defaultSources();
    std::vector<std::string> localAdSDKSort() const;
    void startAdName(const std::string& name);
    void sureAdSort(const std::string& name);
    void removeAdSource(const std::string& name, bool withIsForce);

    void nativeExpressBannerAdViewDidLoadFail(BUNativeExpressBannerView&, const NSError&) override;
    void nativeExpressBannerAdViewRenderFail(BUNativeExpressBannerView&, const NSError&) override;
    void nativeExpressBannerAdViewDislikeWithReason(BUNativeExpressBannerView&,
                                                    const std::vector<std::string>& filterWords) override;
    void unifiedBannerViewFailedToLoad(GDTUnifiedBannerView&, const NSError&) override;
    void unifiedBannerViewWillClose(GDTUnifiedBannerView&) override;

private:
    void onMain(std::function<void(SAVideoADView&)> block);
    CGFloat bannerHeight() const;

    std::vector<std::string> _sortArray;
    BUNativeExpressBannerView::Ptr _csjBannerView;
    GDTUnifiedBannerView::Ptr _gdtBannerView;
    std::function<void()> _closeAdBackBlock;
    bool _removed = false;
};

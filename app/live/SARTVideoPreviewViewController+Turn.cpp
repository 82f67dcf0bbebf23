// What a turn of the live page carries across and closes: the button states moved between the portrait and
// the landscape controls, the pan-tilt pad and talk panel following, the hold-to-talk mode of a running talk,
// and the pop-ups and calendar a turn leaves behind; also the landscape panel's hold-to-talk hand-over.
#include <algorithm>
#include <utility>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "live/SARTVideoPreviewViewController.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SARTVideoLanDirectionControlView.h"

namespace {

CGFloat turnScaled(CGFloat n) { return lvAdaptedWidth(n); }

// getControlBtnWithTag may give null, and so may a panel's button, so a pair with one side absent
// is skipped and the other side keeps its state.
void copySelected(const UIButton::Ptr& from, const UIButton::Ptr& to) {
    if (from && to) to->setSelected(from->isSelected());
}

}  // namespace

// `land` is the orientation being entered. State moves from the controls being left to those being
// shown, so the hidden set may go stale until the next turn. Before setUI has built the four
// control views the call does nothing.
void SARTVideoPreviewViewController::changeOperationButtonStatus(bool land) {
    if (!controlBox || !panelLanView || !lanLeftView || !lanRightView) return;
    if (landPageView) {
        landPageView->setHidden(!land);
        view()->bringSubviewToFront(landPageView);
    }
    // Split chooser, stream, listen, play and record: the pairs whose state the other orientation shows.
    const std::vector<std::pair<UIButton::Ptr, UIButton::Ptr>> pairs{
        {panelView()->split4Btn(), panelLanView->split4Btn()},
        {panelView()->streamBtn(), panelLanView->streamBtn()},
        {panelView()->soundBtn(), lanLeftView->downBtn()},
        {panelView()->playBtn(), panelLanView->playBtn()},
        {controlBox->getControlBtnWithTag(1), lanRightView->downBtn()},
    };
    // Kept out of the pairs because its landscape partner is the landscape panel's fullBtn, and
    // because its state also decides which pan-tilt pad has to be closed or opened.
    const auto portraitPTZ = controlBox->getControlBtnWithTag(3);
    if (land) {
        panelLanView->setHidden(false);
        view()->bringSubviewToFront(panelLanView);
        panelView()->setHidden(true);
        for (const auto& [portrait, landscape] : pairs) copySelected(portrait, landscape);
        if (portraitPTZ && portraitPTZ->isSelected()) {
            if (const auto& pad = ptzPanels()->videoDirectionControlView()) pad->hideAlertview();
            panelLanView->fullBtn()->setSelected(true);
            view()->addSubview(lanCloudControlView());
        } else {
            panelLanView->fullBtn()->setSelected(false);
        }
        if (privacyBtn) {
            privacyBtn->setImage(UIImage::imageNamed("privacy_mode_close_lan"), UIControlStateNormal);
            privacyBtn->setImage(UIImage::imageNamed("privacy_mode_open_lan"), UIControlStateSelected);
            // The button takes its place from the left column: centred under it, 20 below. Both
            // are 44 wide before scaling, so their left edges line up. Moving lanLeftView in setUI
            // moves this button too.
            const CGRect column = lanLeftView->frame();
            privacyBtn->setFrame(CGRectMake(CGRectGetMidX(column) - turnScaled(44) / 2,
                                            CGRectGetMaxY(column) + turnScaled(20), turnScaled(44), turnScaled(44)));
        }
        // The talk panel is hidden, not removed, so the running talk keeps its view and the turn
        // back can show it again below.
        if (talkView && panelLanView->soundBtn()->isSelected()) talkView->setHidden(true);
    } else {
        panelLanView->setHidden(true);
        panelView()->setHidden(false);
        view()->bringSubviewToFront(panelView());
        // Same pairs, opposite direction: whatever was switched in landscape is now the truth for
        // the portrait buttons.
        for (const auto& [portrait, landscape] : pairs) copySelected(landscape, portrait);
        panelView()->fullBtn()->setSelected(false);
        // The landscape panel is hidden by now, but its fullBtn still holds the pan-tilt state.
        // Selected means the landscape pad was open, so it is removed and the portrait pad opened
        // in its place.
        if (panelLanView->fullBtn()->isSelected()) {
            lanCloudControlView()->removeFromSuperview();
            if (portraitPTZ) portraitPTZ->setSelected(true);
            creatVideoDirectionControlView();
        } else if (portraitPTZ) {
            portraitPTZ->setSelected(false);
        }
        if (privacyBtn) {
            privacyBtn->setImage(UIImage::imageNamed("privacy_mode_close"), UIControlStateNormal);
            privacyBtn->setImage(UIImage::imageNamed("privacy_mode_open"), UIControlStateSelected);
            privacyBtn->setFrame(CGRectMake(turnScaled(10), turnScaled(10), turnScaled(30), turnScaled(30)));
        }
        if (talkView && panelLanView->soundBtn()->isSelected()) talkView->setHidden(false);
    }
    if (privacyView) {
        // At least its first width, right edge on the page's (44 in from it in landscape, clear of the notch).
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        // Long or short side is picked by `land`, so the result is right whichever way round the
        // bounds are given. On a 375 by 667 screen, unscaled, landscape gives right = 667 - 44 =
        // 623 and a 74 wide label starts at 549.
        const CGFloat side = land ? std::max(screen.width, screen.height) : std::min(screen.width, screen.height);
        const CGFloat width = std::max(privacyView->frame().size.width, turnScaled(74));
        const CGFloat right = side - (land ? 44 : 0);
        privacyView->setFrame(CGRectMake(right - width, turnScaled(16), width, turnScaled(18)));
    }
    as_delayControlView(3, true);
    // Has to come after the panels were shown above: for a page without a channel
    // changeVideoTitleString hides them again and cancels a pending panel task.
    if (showsFreeSlot()) changeVideoTitleString(NSLocalizedString("tvm_real_time_video", ""));
}

bool SARTVideoPreviewViewController::showsFreeSlot() const {
    if (!allConnectViewCManager) return true;
    const auto& manager = *allConnectViewCManager;
    const size_t channels = manager.deviceInfoModelArray.size();
    if (channels == 0) return true;
    const auto& pager = manager.videosScrollView;
    // Pages count from zero, so the offset of the page just past the last channel is the channel
    // count times the width: 3 channels at 375 give 1125. The width test keeps a pager without a
    // layout, where both sides are 0, from matching.
    const bool pagerOnFreeSlot =
        pager && pager->contentOffset().x == pager->frame().size.width * CGFloat(channels) && pager->frame().size.width > 0;
    if (manager.moreVideoView() && manager.moreVideoView()->isHidden()) return pagerOnFreeSlot;
    // moreVideoCurrentPage counts from 1. With 4 channels in a four-way split, page 2 gives (2 -
    // 1) * 4 = 4, equal to the channel count, so that page holds free slots alone. The max keeps a
    // page of 0 from giving a negative product.
    return channels == size_t(std::max(manager.moreVideoCurrentPage - 1, 0) * manager.currentWindowNumber) ||
           pagerOnFreeSlot;
}

void SARTVideoPreviewViewController::keepTalkModeAcrossTurn() {
    // A running talk keeps its mode in landscape: hold-to-talk presses on its one-way page, the two-way tip else.
    if (panelLanView->soundBtn()->isSelected() && talkView) {
        if (talkView->talkType() == 1) {
            panelLanView->setTalkType(true);
        } else {
            // The tip goes on the key window, not on this page, so hiding the page's own views
            // does not take it away; the branch below removes it once no talk runs.
            if (doubleTipView)
                if (auto key = UIApplication::sharedApplication()->keyWindow()) key->addSubview(doubleTipView);
            panelLanView->setTalkType(false);
        }
    } else if (doubleTipView) {
        doubleTipView->removeFromSuperview();
    }
}

void SARTVideoPreviewViewController::closeWhatATurnLeaves() {
    hideCaptureViewMethod();
    if (calendarView) calendarView->dismiss();
}

void SARTVideoPreviewViewController::changeSingleTalkStausVideoView(const SAVideoView::Ptr& window) {
    if (!window) return;
    window->setIsTalking(true);
    voiceButtonStatus(true);
    creatTalkViewVideoView(window);
}

void SARTVideoPreviewViewController::lanPanelViewStopTalkChatId(int chatId) { stopTalkDelegateCallBackType(1, chatId); }

// The live page as the host of its pan-tilt panels (SALivePTZPanels): its windows, its two PTZ buttons, the
// hand-over before the PTZ page and the push.
#include "UIKit/UINavigationController.h"
#include "live/SARTVideoPreviewViewController.h"

const SALivePTZPanels::Ptr& SARTVideoPreviewViewController::ptzPanels() {
    // Built on first use, so a page that never calls this creates no panels. The delegate is
    // handed over as a weak reference, which keeps the page and its panels from owning each other.
    if (!_ptzPanels) {
        _ptzPanels = NSNew<SALivePTZPanels>();
        _ptzPanels->setDelegate(weakAs<SALivePTZPanelsDelegate>());
    }
    return _ptzPanels;
}

// Returned by value: the caller may walk the list while the manager's own array changes. Without a
// manager it is empty.
std::vector<std::shared_ptr<SAVideoView>> SARTVideoPreviewViewController::ptzVideoViews() {
    return allConnectViewCManager ? allConnectViewCManager->videosArray : std::vector<std::shared_ptr<SAVideoView>>{};
}

// Tag 3 is the pan-tilt button of the control box; a missing box or button reads as not selected.
bool SARTVideoPreviewViewController::ptzButtonSelected() {
    const auto button = controlBox ? controlBox->getControlBtnWithTag(3) : nullptr;
    return button && button->isSelected();
}

void SARTVideoPreviewViewController::setPtzButtonSelected(bool selected) {
    if (auto button = controlBox ? controlBox->getControlBtnWithTag(3) : nullptr) button->setSelected(selected);
    // Deselecting clears ptzNumber even when there is no button to update; selecting leaves it
    // alone.
    if (!selected) ptzNumber = 0;
}

bool SARTVideoPreviewViewController::ptzLandscapeButtonSelected() {
    return panelLanView && panelLanView->fullBtn()->isSelected();
}

void SARTVideoPreviewViewController::setPtzLandscapeButtonSelected(bool selected) {
    if (panelLanView) panelLanView->fullBtn()->setSelected(selected);
}

void SARTVideoPreviewViewController::ptzReleaseRecordTalkAndListening(int n, bool openTalk) {
    // Raised just for the length of the call, so that code running inside the release can tell
    // this hand-over from an ordinary one. Left raised, it would mark later releases too.
    _releasingForPTZPage = true;
    releaseRecordAndAudioNlocalChannel(n, openTalk);
    _releasingForPTZPage = false;
}

void SARTVideoPreviewViewController::ptzPushViewController(const std::shared_ptr<UIViewController>& controller) {
    if (auto navigation = navigationController()) navigation->pushViewController(controller, true);
}

void SARTVideoPreviewViewController::ptzScrollBottomViewToTop() {
    if (bottomview) bottomview->setContentOffset(CGPointMake(0, 0));
}

#pragma once
// The home page, the first tab's root: the header bar (avatar, search, messages, add), a tab strip whose
// first tab lists all devices and whose further tabs are the account's scenes, one device list a tab in
// a paging container, the list-style switch and the unread dot. On load it offers the biometric lock
// (nothing of the account comes up before it is passed), fetches the profile, hands over to the installer
// root when the account last used that mode, and then starts the start-up prompts. While shown it opens
// the hotspot page of a camera whose own Wi-Fi the phone has joined. Made with a plain initialiser.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScrollView.h"
#include "home/SAGuideAddDeviceViewController.h"
#include "home/SAHomeAlertManager.h"
#include "home/SAHomeBgView.h"
#include "home/SAHomeButton.h"
#include "home/SAHomeCategoryView.h"
#include "home/SAHomeContentVC.h"
#include "home/SAHomeUpdateAlert.h"
#include "home/SASceneModel.h"
#include "mine/SAUpdateAgreementView.h"
#include "shell/SABaseViewController.h"

class SAHomeViewContrller : public SABaseViewController,
                            public SAHomeBgViewDelegate,
                            public SAHomeContentVCDelegate,
                            public SAHomeCategoryViewDelegate,
                            public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<SAHomeViewContrller>;
    // Scene names longer than this many characters are cut to it and "…" on the tabs.
    static constexpr size_t kSceneTitleCharacters = 4;

    ~SAHomeViewContrller() override;

    // Made on first use.
    const SAHomeAlertManager::Ptr& homeAlertManager();

    const std::vector<std::string>& titles() const { return _titles; }
    const std::vector<SASceneModel::Ptr>& sources() const { return _sources; }
    // The content page of a tab; nil until the tab was first shown.
    SAHomeContentVC::Ptr contentPageAtIndex(NSInteger index) const;
    // Every content page made so far, in tab order.
    std::vector<SAHomeContentVC::Ptr> vcs() const;
    NSInteger currentIndex() const { return _currentIndex; }
    const std::string& changeFlag() const { return _changeFlag; }
    const UIButton::Ptr& switchBtn() const { return _switchBtn; }
    const SAHomeButton::Ptr& coverButton() const { return _coverButton; }
    const SAHomeBgView::Ptr& bgView() const { return _bgView; }
    const UIView::Ptr& headerView() const { return _headerView; }
    const SAHomeCategoryView::Ptr& categoryView() const { return _categoryView; }
    const UIScrollView::Ptr& listContainerView() const { return _listContainerView; }
    // YES while the biometric lock page is up and not yet passed.
    bool isLocked() const { return _locked; }
    // Profile replies and failures handled since load.
    int profileLoadsAnswered() const { return _profileLoadsAnswered; }
    int sceneLoadsAnswered() const { return _sceneLoadsAnswered; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void checkTouchIDState();
    void getSystemData();
    void nes_getUserInfoFromKVC(const std::string& unused = {});
    void nes_refreshUserInfo();
    void getRequest();
    void getSceceList();
    void getSceceListNoShow();
    void reloadView();
    void getMessageCount();
    void swClick();
    // After a scene was saved from the editor: "add" makes the next scene reload select tab 1.
    void changeIndex(const std::string& kind);
    void coverClick();
    // The hotspot check: `willAppear` from viewWillAppear (the page opens 0.3 s later), else from coming
    // to the foreground (at once, only when the home page is what shows). Only a non-empty serial of
    // letters, digits, "-" and "_" after "ZUD-A-" opens the page.
    void getLocalAndWifiNameWillAppear(bool willAppear);
    // The serial of a camera hotspot's Wi-Fi name; nothing for another network or an unsafe serial.
    static std::optional<std::string> hotspotSerial(const std::string& wifiName);
    // The tab title of a scene name.
    static std::string sceneTitle(const std::string& name);

    // Pages of other parts of the home tab, opened from the header bar and the add sheet.
    void openUserInfo();
    void openDeviceSearch();
    void openSceneManager();
    // Manual entry of a device's serial, pushed on the home stack.
    void inputDeviceSN();
    // The start-up prompt chain, after the profile.
    void startAlertChain();
    // What the chain hands out, shown by the page (SAHomeViewContrller+Alert.cpp).
    void nes_alert();
    void showAlert(const SAHomeAlertManagerItem::Ptr& item);
    void showAlertWhichHasNotShow();
    void hideAlert();
    void uploadAgreementVersion(bool next);
    void gotoRulyVCWithType(NSInteger type);
    void updateAgreementView();
    void acAlert();
    void toBindPhone();
    void toPhoneVc();
    void changeWeakPwd();
    void toChangePwdVc();
    void deleteUserError();
    void sureToDeleteMultiUser();
    void nes_sureToDeleteMultiUser();
    void guideAlert();
    // The card of a two-button prompt, made anew unless one of the type is on screen (then nil).
    std::shared_ptr<SAHomeUpdateAlert> promptCard(NSInteger type);
    const SAUpdateAgreementView::Ptr& agreementView() const { return _agreementView; }
    std::shared_ptr<SAGuideAddDeviceViewController> deviceVC() const { return _deviceVC.lock(); }

    void homeBgViewDidSelect(const UIButton::Ptr& button) override;
    // A pull on the only tab: the scene tabs load again, then the pages that stay load their lists.
    void noSceneReload() override;
    bool respondsToNoSceneReload() const override { return true; }
    void categoryViewDidSelectItemAtIndex(NSInteger index, bool byUser) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

private:
    void setupView();
    void fixedListContainerView();
    void addobserver();
    void loadScenes(bool show);
    void showPage(NSInteger index);
    void layoutPages();
    void openHotspotPage(const std::string& serial);
    void presentLockIfPending();

    std::vector<std::string> _titles;
    std::vector<SASceneModel::Ptr> _sources;
    std::map<NSInteger, SAHomeContentVC::Ptr> _vcs;
    NSInteger _currentIndex = 0;
    std::string _changeFlag;
    UIButton::Ptr _switchBtn;
    SAHomeButton::Ptr _coverButton;
    SAHomeBgView::Ptr _bgView;
    UIView::Ptr _headerView;
    SAHomeCategoryView::Ptr _categoryView;
    UIScrollView::Ptr _listContainerView;
    SAHomeAlertManager::Ptr _homeAlertManager;
    std::vector<std::shared_ptr<NSObject>> _observers;
    bool _locked = false;
    bool _lockPending = false;
    bool _requestsStarted = false;
    bool _reloadPagesWithScenes = false;
    int _profileLoadsAnswered = 0;
    int _sceneLoadsAnswered = 0;
    NSRunLoop::TaskID _hotspotOpening = 0;
    NSRunLoop::TaskID _netCheck = 0;
    std::string _hotspotSerial;
    SAUpdateAgreementView::Ptr _agreementView;
    std::weak_ptr<SAGuideAddDeviceViewController> _deviceVC;
    std::weak_ptr<SAHomeUpdateAlert> _promptCard;
};

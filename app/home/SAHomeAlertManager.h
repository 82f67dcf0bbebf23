#pragma once
// The home page's chain of start-up prompts. A run asks the service and the local state in eight tasks
// which prompts are due (1 privacy agreement, 2 application version, 3 bind phone, 4 change weak password,
// 5 multi-binding, 6 add-device guide; 8 ends the chain) and, once all have answered, hands the first due
// one to the home page; each next one only after the page said the shown one was dealt with. Runs are
// numbered: answers of an older run count for nothing, and no item is handed out while one is showing.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "mine/SAAppUpdateModel.h"

class SAHomeAlertManagerItem : public NSObject {
public:
    using Ptr = std::shared_ptr<SAHomeAlertManagerItem>;
    NSInteger type = 0;
    bool needAlert = false;
    // The version reply; only on the version item.
    std::shared_ptr<SAAppUpdateModel> acModel;

    static Ptr itemWithType(NSInteger type);
};

class SAHomeAlertManager : public NSObject {
public:
    using Ptr = std::shared_ptr<SAHomeAlertManager>;
    using FinishHandler = std::function<void(const SAHomeAlertManagerItem::Ptr& item)>;
    using AgreementHandler = std::function<void()>;
    static constexpr const char* guideShownKey = "SA_HasShowAddDeviceView";
    static constexpr const char* laterDayKey = "ackey1";

    // The item handed out last (shown or waiting); nil before the first hand-out.
    const SAHomeAlertManagerItem::Ptr& currentItem() const { return _currentItem; }
    void setCurrentItem(const SAHomeAlertManagerItem::Ptr& item) { _currentItem = item; }

    const SAHomeAlertManagerItem::Ptr& privacyAgreementItem();
    const SAHomeAlertManagerItem::Ptr& acVersionItem();
    const SAHomeAlertManagerItem::Ptr& binPhoneItem();
    const SAHomeAlertManagerItem::Ptr& changePwdItem();
    const SAHomeAlertManagerItem::Ptr& deleteUserItem();
    const SAHomeAlertManagerItem::Ptr& guideItem();
    const SAHomeAlertManagerItem::Ptr& finishItem();
    const std::vector<SAHomeAlertManagerItem::Ptr>& dataArr() const { return _dataArr; }
    NSInteger maxThread() const { return _maxThread; }

    void setDataFinishHandler(FinishHandler handler) { _dataFinishHandler = std::move(handler); }
    void setAgreementHander(AgreementHandler handler) { _agreementHander = std::move(handler); }

    // A new run: the items disarmed and the eight tasks started.
    void startLoadData();
    // The shown prompt was dealt with: the next due one, if any.
    void nextAction();
    // A prompt is handed out and not yet dealt with (types 1 to 6).
    bool isShowingPrompt() const;

    // The tasks (each reports once to hasFinishTaskOfRun with the run it belongs to).
    void getAgreementUrl(NSUInteger run);
    void getAppVersion(NSUInteger run);
    void loadUserInfo(NSUInteger run);
    void refreshUserInfo(NSUInteger run);
    void getChangePwd(NSUInteger run);
    void getAccountBindUserInfo(NSUInteger run);
    void showAddDeviceGuide(NSUInteger run);
    void finishItemMethod(NSUInteger run);
    void hasFinishTaskOfRun(NSUInteger run);
    void checkAgreementState();
    void checkVersionWithAgreement(const std::string& agreementVersion, const std::string& privacyVersion);

    NSUInteger runNumber() const { return _run; }

private:
    SAHomeAlertManagerItem::Ptr& made(SAHomeAlertManagerItem::Ptr& slot, NSInteger type);

    SAHomeAlertManagerItem::Ptr _privacyAgreementItem, _acVersionItem, _binPhoneItem, _changePwdItem, _deleteUserItem, _guideItem,
        _finishItem;
    std::vector<SAHomeAlertManagerItem::Ptr> _dataArr;
    SAHomeAlertManagerItem::Ptr _currentItem;
    NSInteger _maxThread = 0;
    NSUInteger _run = 0;
    FinishHandler _dataFinishHandler;
    AgreementHandler _agreementHander;
};

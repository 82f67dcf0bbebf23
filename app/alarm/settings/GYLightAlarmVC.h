#pragma once
// The light alarm page: whether a detection alarm lights the camera's white light, and how strongly. The setting
// is the mode dictionary's "WhiteLight" {"bEnable", "Strength" 0, 50 or 100}; a change sends the mode's whole
// dictionary with the new object and, once the device took it, hands the dictionary back. While the device's
// light mode is "AutoWhite" or "SmartLight" changes are refused.
//
// GYLightAlarmForm is what the two forms of the page share (rows, table, state, the change); GYLightAlarmVC is
// the form of second-generation channels (commands through the relay), SALightAlarmVC that of cloud devices.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UITableView.h"
#include "common/cells/GYListBaseItem.h"
#include "common/cells/GYListSectionItem.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class GYLightAlarmForm : public UITableViewDataSource, public UITableViewDelegate {
public:
    using Handler = std::function<void(NSDictionary paramDic)>;

    // Which detection mode the page edits; what the numbers mean is the form's.
    int64_t type() const { return _type; }
    void setType(int64_t type) { _type = type; }
    const Handler& lightAlarmVCHandler() const { return _lightAlarmVCHandler; }
    void setLightAlarmVCHandler(Handler handler) { _lightAlarmVCHandler = std::move(handler); }

    bool isCanOpen() const { return _isCanOpen; }
    const GYListBaseItem::Ptr& openItem() const { return _openItem; }
    // The switch's section and the strengths' (low "0", middle "50", high "100" in each item's ext).
    const std::vector<GYListSectionItem::Ptr>& itemArr();
    UITableView::Ptr tableView();

    // The light mode's reply (a device answer, null without one): decides isCanOpen once.
    void OCTSetDevcieCallBack(const PlistValue& answer);
    // Shows a "WhiteLight" object (null or anything else: the switch off, the ticks as they were).
    void lightAlarmLabelContent(const PlistValue& whiteLight);
    // Shows the light of the type's stored dictionary (each appearance, and after a failed change).
    void showStoredState();
    // A change to that state; `level` is a strength row's value, none to keep the stored strength.
    void setOpen(bool on, const std::optional<std::string>& level);
    // A set reply counts when the device's answer says error code 0 (and a service code, if any, is 1000).
    static bool handleCallBackDataSuccess(const PlistValue& reply);
    void setSuccessDic(const NSDictionary& changed);
    void setFail();

    // The switch row's handler: the item and the state asked for.
    void switchChanged(const GYListBaseItem::Ptr& item, bool isOn);

    NSInteger numberOfSectionsInTableView(UITableView& tableView) override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

protected:
    virtual ~GYLightAlarmForm() = default;

    // The form's own parts.
    virtual bool typeIsOffered() const = 0;
    // The stored dictionary of the type (an empty one when the type is none).
    virtual NSDictionary selectedDictionary() const = 0;
    // Sends the new dictionary from a global queue; the outcome comes back through changeAnswered.
    virtual void sendChange(NSDictionary changed) = 0;
    // Keeps an accepted dictionary as the type's.
    virtual void storeAccepted(const NSDictionary& changed) = 0;
    // Tells the opener after the stored dictionary changed.
    virtual void handBack(const NSDictionary& changed);
    virtual std::shared_ptr<GYLightAlarmForm> formSelf() = 0;
    virtual UIView::Ptr formView() = 0;

    // Load: the title, the rows, the table over the view; the caller runs the mode check after.
    void loadForm(const std::string& title, UIViewController& page);
    // A set command's outcome on the main queue: the reply, or null for a request failure.
    void changeAnswered(const NSDictionary& changed, const PlistValue* reply);
    // Stops the shared time-out counter if this page's change still holds it.
    void stopCounter();

    // Runs a block on the main queue while the form lives.
    static std::function<void(const PlistValue* reply)> onMain(std::weak_ptr<GYLightAlarmForm> weak,
                                                               std::function<void(GYLightAlarmForm&, const PlistValue*)> done);

private:
    void buildItems();
    GYListBaseItem::Ptr itemAt(const NSIndexPath& indexPath);

    int64_t _type = 0;
    Handler _lightAlarmVCHandler;
    GYListBaseItem::Ptr _openItem;
    std::vector<GYListSectionItem::Ptr> _itemArr;
    UITableView::Ptr _tableView;
    bool _isCanOpen = true;
    bool _modeDecided = false;
    bool _holdsCounter = false;
};

class GYLightAlarmVC : public SABaseViewController, public GYLightAlarmForm {
public:
    using Ptr = std::shared_ptr<GYLightAlarmVC>;

    const NSDictionary& resultMuDic() const { return _resultMuDic; }
    void setResultMuDic(NSDictionary dic) { _resultMuDic = std::move(dic); }
    const NSDictionary& faceResultDic() const { return _faceResultDic; }
    void setFaceResultDic(NSDictionary dic) { _faceResultDic = std::move(dic); }
    const NSDictionary& areaLionResultDic() const { return _areaLionResultDic; }
    void setAreaLionResultDic(NSDictionary dic) { _areaLionResultDic = std::move(dic); }
    const NSDictionary& hideResultDic() const { return _hideResultDic; }
    void setHideResultDic(NSDictionary dic) { _hideResultDic = std::move(dic); }
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Asks the device for its light mode.
    void getCurrentSet();

protected:
    bool typeIsOffered() const override { return type() >= 0 && type() <= 3; }
    NSDictionary selectedDictionary() const override;
    void sendChange(NSDictionary changed) override;
    void storeAccepted(const NSDictionary& changed) override;
    std::shared_ptr<GYLightAlarmForm> formSelf() override;
    UIView::Ptr formView() override { return view(); }

private:
    using Done = std::function<void(const PlistValue* reply)>;
    // The four set commands: 0 motion ("md" inside), 1 cover, 2 face, 3 region ("channelid" written into the
    // dictionary itself). Run on a global queue with what the main thread captured.
    static void setMoveSenseDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done);
    static void setHideDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done);
    static void setFacecgMouthDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done);
    static void setAreaLionDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done);
    static void sendCommand(const SADeviceBaseModel::Ptr& model, const char* method, const NSDictionary& param, Done done);
    // The dictionary with "channelid" written in, as types 1 to 3 send, store and hand back.
    NSDictionary withChannel(NSDictionary changed) const;

    NSDictionary _resultMuDic, _faceResultDic, _areaLionResultDic, _hideResultDic;
    SADeviceBaseModel::Ptr _deviceModel;
};

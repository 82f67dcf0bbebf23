#pragma once
// The light alarm page of a cloud device: the same rows, table and change as GYLightAlarmVC, over the row model
// of the deployment page that opened it. Type 1 edits motion detection (the row's mdetectDict), 2 the perimeter
// (perimeterDict); the device is the row's "deviceSn" and "channelId", the commands go through "trans_cmd".
// An accepted "WhiteLight" is written into the row's own holder, so the opener's next write carries it.

#include <memory>

#include "alarm/settings/GYLightAlarmVC.h"
#include "settings/general/SADeviceSetBaseVC.h"

class SALightAlarmVC : public SADeviceSetBaseVC, public GYLightAlarmForm {
public:
    using Ptr = std::shared_ptr<SALightAlarmVC>;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Asks the device for its light mode.
    void getCurrentSet();

protected:
    bool typeIsOffered() const override { return type() == 1 || type() == 2; }
    NSDictionary selectedDictionary() const override;
    void sendChange(NSDictionary changed) override;
    void storeAccepted(const NSDictionary& changed) override;
    void handBack(const NSDictionary& changed) override;
    std::shared_ptr<GYLightAlarmForm> formSelf() override;
    UIView::Ptr formView() override { return view(); }

private:
    using Done = std::function<void(const PlistValue* reply)>;
    // {"deviceSn", "channelId"} as the row holds them, with the command's "param".
    NSDictionary outer(NSDictionary param) const;
    // The integer value of the row's "channelId", as the commands name the channel.
    long long channelNumber() const;
    static void setDeviceMdetectRequest(const NSDictionary& command, Done done);
    static void setDevicePerimeterRequest(const NSDictionary& command, Done done);
    // The type's holder in the row model, null for none.
    SADeviceSetModel::Dictionary holder() const;
};

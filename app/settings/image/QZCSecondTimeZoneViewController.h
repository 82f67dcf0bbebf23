#pragma once
// The fixed list of UTC offsets a second-generation channel's zone is picked from. A tap sends the zone as "tz" of a
// "dev_stime" that carries the date page's last clock reading without its date and time. The date page's reading
// takes the new "tz" only once the device accepted it: a refused zone must not ride on the next date change.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCSecondTimeZoneViewControllerDelegate {
public:
    virtual ~QZCSecondTimeZoneViewControllerDelegate() = default;
    // The zone the device accepted, e.g. "UTC+05:30"; called before the list closes itself.
    virtual void transmitZoneIndex(const std::string& /*zone*/) {}
};

class QZCTimeZoneCellTableViewCell : public UITableViewCell {
public:
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    const UIImageView::Ptr& chooseImageView() const { return _chooseImageView; }

private:
    UIImageView::Ptr _chooseImageView;
};

class QZCSecondTimeZoneViewController : public SABaseViewController,
                                        public UITableViewDataSource,
                                        public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondTimeZoneViewController>;
    // The date page's clock reading, shared with it.
    using ParamDic = std::shared_ptr<NSDictionary>;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    const std::string& timeZone() const { return _timeZone; }
    void setTimeZone(std::string zone) { _timeZone = std::move(zone); }
    const ParamDic& paramDic() const { return _paramDic; }
    void setParamDic(ParamDic dic) { _paramDic = std::move(dic); }
    std::weak_ptr<QZCSecondTimeZoneViewControllerDelegate> secondTimeZoneVCDelegate() const { return _delegate; }
    void setSecondTimeZoneVCDelegate(std::weak_ptr<QZCSecondTimeZoneViewControllerDelegate> delegate) {
        _delegate = std::move(delegate);
    }
    // The 39 zones in the list's order.
    static const std::vector<std::string>& arrayList();
    NSInteger selectIndex() const { return _selectIndex; }
    const UITableView::Ptr& tableView() const { return _tableView; }

    void viewDidLoad() override;
    void changeZone(NSInteger row);

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(arrayList().size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 44; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void zoneAnswered(const PlistValue& reply, const std::string& zone, const std::string& tz);

    SADeviceBaseModel::Ptr _deviceModel;
    std::string _timeZone;
    ParamDic _paramDic;
    std::weak_ptr<QZCSecondTimeZoneViewControllerDelegate> _delegate;
    NSInteger _selectIndex = -1;
    UITableView::Ptr _tableView;
};

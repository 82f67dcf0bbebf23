#pragma once
// The keep-watch tab of the pan-tilt page: three rows, the keep-watch switch, the preset the head returns
// to and the idle time before it does. It shows the page's setting and tells the page which row was
// tapped (the switch row's switch as well); the page reads and changes the setting on the device.

#include <memory>
#include <vector>

#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "common/cells/GYListBaseItem.h"
#include "ptz/SAGuardModel.h"

class SAKeepWatchView;

class KeepWatchViewDelegate {
public:
    virtual ~KeepWatchViewDelegate() = default;
    // The row's type: 1 the switch, 2 the preset, 3 the idle time.
    virtual void keepWatchViewCallBackType(const std::shared_ptr<SAKeepWatchView>& view, const SAGuardModel::Ptr& model,
                                           NSInteger keepWatchViewType) = 0;
};

class SAKeepWatchView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAKeepWatchView>;

    void initWithFrame(CGRect frame) override;

    const SAGuardModel::Ptr& model() const { return _model; }
    // Shows the setting: the switch, the preset's name and the time with "second" after it.
    void setModel(SAGuardModel::Ptr model);
    void setDelegate(std::weak_ptr<KeepWatchViewDelegate> delegate) { _delegate = std::move(delegate); }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::vector<GYListBaseItem::Ptr>& dataArr() const { return _dataArr; }
    const GYListBaseItem::Ptr& swtichItem() const { return _swtichItem; }
    const GYListBaseItem::Ptr& presetItem() const { return _presetItem; }
    const GYListBaseItem::Ptr& timeItem() const { return _timeItem; }

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_dataArr.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    void layoutSubviews() override;

private:
    void setUI();
    void configData();
    void tell(const GYListBaseItem::Ptr& item);

    SAGuardModel::Ptr _model;
    std::weak_ptr<KeepWatchViewDelegate> _delegate;
    UITableView::Ptr _tableView;
    std::vector<GYListBaseItem::Ptr> _dataArr;
    GYListBaseItem::Ptr _swtichItem, _presetItem, _timeItem;
};

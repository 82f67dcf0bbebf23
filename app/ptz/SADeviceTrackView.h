#pragma once
// The trail tab of the pan-tilt page: the channel's trails, one row each, or, while one is recorded, the
// record panel with the page's direction pad, a stop button (tag 2) and a back arrow (tag 3). It only
// shows the page's models and tells the page what was tapped; the page sends the commands.

#include <memory>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "ptz/SATrailModel.h"
#include "ptz/SATrailTableCell.h"

class EmptyStateView;

class TrailClickDelegate {
public:
    virtual ~TrailClickDelegate() = default;
    // 1: record the row's trail; 2 (the panel's stop button) and 3 (its back arrow): stop recording;
    // 4: run or stop the row's trail. The index path is the row last tapped.
    virtual void trailClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SADeviceTrackView : public UIView,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public TrailCellClickDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceTrackView>;
    using Trails = std::vector<SATrailModel::Ptr>;
    static constexpr NSInteger stopRecordTag = 2;
    static constexpr NSInteger recordBackTag = 3;

    void initWithFrame(CGRect frame) override;

    // The page's trails (the same objects), shown in their order; setting them reloads the list.
    const Trails& trailS() const { return _trailS; }
    void setTrailS(Trails trails);
    void setClickDelegate(std::weak_ptr<TrailClickDelegate> delegate) { _clickDelegate = std::move(delegate); }
    const UIView::Ptr& recordBackView() const { return _recordBackView; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const NSIndexPath& indexPath() const { return _indexPath; }
    const std::shared_ptr<EmptyStateView>& emptyStateView() const { return _emptyState; }

    // Puts the page's direction pad into the record panel.
    void recordViewAddView(const UIView::Ptr& view);
    // YES: the record panel instead of the list; NO: the list again.
    void recordOpenStatus(bool open);
    // The record panel's buttons: the button's tag with the row last tapped.
    void buttonClick(const UIButton::Ptr& button);
    void trailCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) override;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

    void layoutSubviews() override;

private:
    void creatSubViews();
    UIButton::Ptr panelButton(NSInteger tag);

    Trails _trailS;
    std::weak_ptr<TrailClickDelegate> _clickDelegate;
    UIView::Ptr _recordBackView;
    UITableView::Ptr _tableView;
    NSIndexPath _indexPath;
    std::shared_ptr<EmptyStateView> _emptyState;
};

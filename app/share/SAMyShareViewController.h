#pragma once
// The account's shares in two segments: the devices it shares (0) and the shares offered or granted to it (1).
// A my-shares row opens that device's share list (an NVR's channel list when the item lists channels); a
// pending offer is accepted or ignored from its row, any other share removed by a swipe or read by a tap.
// Opened from a notification it is marked isPush: it starts on segment 1 and keeps to portrait.
//
// Each list request carries the segment it was sent for and its turn: a reply is applied only while that
// segment is still the selected one and no later request of it has been answered, so a slow reply never
// fills the other segment's rows.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITableView.h"
#include "shell/SABaseViewController.h"
#include "share/SAMyShareModel.h"
#include "share/SAShareMeModel.h"
#include "share/SAShareMeTableViewCell.h"

class EmptyStateView;

class SAMyShareViewController : public SABaseViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public ShareMeClickDelegate {
public:
    using Ptr = std::shared_ptr<SAMyShareViewController>;
    // One entry of dataSource: in segment 0 a device's section of one row, in segment 1 one share.
    using Entry = std::variant<std::vector<SAMyShareModel::Ptr>, SAShareMeModel::Ptr>;
    static constexpr NSInteger kSegmentButtonTag = 100;

    ~SAMyShareViewController() override;

    bool isPush() const { return _isPush; }
    void setIsPush(bool isPush) { _isPush = isPush; }
    // A push arrived for the page on screen: the shared-to-me segment button (the subview tagged 101) is tapped.
    virtual void receivePushMessage();

    int32_t selectType() const { return _selectType; }
    const std::vector<Entry>& dataSource() const { return _dataSource; }
    // The raw items of the last shared-to-me reply applied, in reply order.
    const std::vector<PlistValue>& shareToMeMuArray() const { return _shareToMeMuArray; }
    const UITableView::Ptr& myTableView() const { return _myTableView; }
    const UIImageView::Ptr& slideView() const { return _slideView; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    // The segment button of index 0 or 1; nil before the view loads.
    UIButton::Ptr segmentButton(NSInteger index) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
        return UIInterfaceOrientationMaskPortrait;
    }

    void typeButtonClick(const UIButton::Ptr& sender);
    // Loads the selected segment; with remove the list is emptied and shown empty first.
    void getDataRemove(bool remove);
    void shareMeClickDelegateCallBackStatus(int32_t status, const NSIndexPath& indexPath) override;
    void setDeviceOrientation(int32_t orientation);

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    UISwipeActionsConfiguration::Ptr trailingSwipeActionsConfigurationForRowAtIndexPath(
        UITableView&, const NSIndexPath& indexPath) override;

private:
    void creatUI();
    void reloadList();
    // The share of a segment-1 row; nil for any other row or segment.
    SAShareMeModel::Ptr shareAt(const NSIndexPath& indexPath) const;
    SAMyShareModel::Ptr deviceAt(const NSIndexPath& indexPath) const;
    // A reply of the request sent for segment with turn is still the page's to apply.
    bool acceptsReply(int32_t segment, uint64_t turn);
    void handleMyShareReply(const PlistValue& reply);
    void handleShareToMeReply(const PlistValue& reply);
    void removeShare(const SAShareMeModel::Ptr& share);

    bool _isPush = false;
    int32_t _selectType = 0;
    uint64_t _sentTurn = 0;
    // The first turn sent for the segment now selected.
    uint64_t _switchTurn = 0;
    uint64_t _appliedTurn = 0;
    std::vector<Entry> _dataSource;
    std::vector<PlistValue> _shareToMeMuArray;
    // Which device items listed channels: their rows open the NVR's channel list.
    std::vector<std::string> _nvrSerials;
    UITableView::Ptr _myTableView;
    UIImageView::Ptr _slideView;
    UIView::Ptr _segmentBar;
    std::shared_ptr<EmptyStateView> _emptyState;
};

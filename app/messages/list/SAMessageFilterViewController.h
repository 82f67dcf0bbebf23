#pragma once
// The alarm filter: a tree of the account's devices (cameras as single rows, NVRs and DVRs as headers over
// their channels) in which cameras and channels are chosen, found by a case-insensitive search, the day
// chosen on the filter calendar (whose marks come from the month bitmaps of the list's category), and
// reset or submit, which hand the filter back to the list and close the page.
//
// Each rebuild of the tree (the device list's arrival, every keystroke) is worked out on a serial queue from
// the device list, the search text and the filter in force, and installed on the main queue: the page's
// collections and the shown models' marks, child lists and online counts change only there.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/PlistValue.h"
#include "TreeView/TreeView.h"
#include "home/SADeviceModel.h"
#include "messages/list/SAMessageCalendarView.h"
#include "messages/list/SAMessageFilterBars.h"
#include "messages/list/SARAMsgTableViewCell.h"
#include "shell/SABaseViewController.h"

class SAMessageFilterViewController : public SABaseViewController,
                                      public TreeViewDataSource,
                                      public TreeViewDelegate,
                                      public RAMsgTableViewDeleagte,
                                      public MessageCalenderViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageFilterViewController>;
    // (0 submit or -1 reset, date type, day, device entries {"deviceSn", "channelId"}).
    using FilterBlock = std::function<void(int32_t, NSInteger, const std::optional<NSDate>&, const NSArray&)>;

    // What a rebuild works out off the main thread; installed as a whole.
    struct Rebuild {
        struct Group {
            SADeviceModel::Ptr device;
            std::vector<std::shared_ptr<SADeviceBaseModel>> children;
            int32_t onlineCount = 0;
            bool allSelected = false;
        };
        std::vector<SADeviceModel::Ptr> shown, leaves;
        std::vector<bool> leafSelected;
        std::vector<Group> groups;
        std::map<size_t, SADeviceModel::Ptr> selection;
        TreeView::Rows rows;
    };
    static Rebuild buildTree(const std::vector<SADeviceModel::Ptr>& devices, const std::string& searchKey,
                             const NSArray& selectIds);

    // Inputs, set before the page loads.
    NSInteger selectDateIndex = 0;
    NSArray selectIds;
    std::optional<NSDate> selDate;
    FilterBlock messageFilterVCBlock;
    std::string alarmCategory;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void getDeviceListRequest();
    void getDataMaskWithTime(const std::string& yearMonth);
    void handleDeviceDataWithArray(const std::vector<SADeviceModel::Ptr>& devices);
    NSArray getAllSelectIds() const;
    void selectDateAction();
    // The bottom bar: YES submit, NO reset.
    void messageFilterBlock(bool submit);

    // Tree view.
    NSInteger treeViewNumberOfChildrenOfItem(TreeView& treeView, const TreeViewItem& item) override;
    TreeViewItem treeViewChildOfItem(TreeView& treeView, NSInteger index, const TreeViewItem& item) override;
    UITableViewCell::Ptr treeViewCellForItem(TreeView& treeView, const TreeViewItem& item) override;
    CGFloat treeViewHeightForRowForItem(TreeView&, const TreeViewItem&) override;
    void treeViewWillExpandRowForItem(TreeView& treeView, const TreeViewItem& item) override;
    void treeViewWillCollapseRowForItem(TreeView& treeView, const TreeViewItem& item) override;
    void treeViewDidSelectRowForItem(TreeView& treeView, const TreeViewItem& item) override;
    // A row's select button.
    void msgTableViewWithTreeView(TreeView& treeView, const SADeviceModel::Ptr& item) override;
    // The calendar.
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    void calenderViewChangeCalendarMonth(const NSDate& date) override;
    void calenderViewSelectAllDate() override;

    int32_t type() const { return _type; }
    const std::optional<NSDate>& selectDate() const { return _selectDate; }
    const std::string& searchKey() const { return _searchKey; }
    const std::string& timeBitmap() const { return _timeBitmap; }
    const std::vector<SADeviceModel::Ptr>& dataSource() const { return _dataSource; }
    const std::vector<SADeviceModel::Ptr>& deviceSourceArray() const { return _deviceSourceArray; }
    const std::vector<SADeviceModel::Ptr>& allDeviceArray() const { return _allDeviceArray; }
    const std::map<size_t, SADeviceModel::Ptr>& selectDeviceMuDic() const { return _selectDeviceMuDic; }
    // Rebuilds handed to the main queue and installed (a test waits for them to match).
    uint64_t rebuildsStarted() const { return _rebuildsStarted; }
    uint64_t rebuildsInstalled() const { return _rebuildsInstalled; }
    const SAMessageFilterTitleView::Ptr& titleViewBtn();
    const TreeView::Ptr& deviceTreeView();
    const SAMessageFliterTopView::Ptr& topView() const { return _topView; }
    const SAMessageFliterBottomView::Ptr& bottomView() const { return _bottomView; }
    const SAMessageCalendarView::Ptr& calendarView();

private:
    void setNavi();
    void setUI();
    void install(Rebuild built);
    // A leaf row's tap: flips its mark, the selection, the submit button and its header's mark.
    void chooseLeaf(TreeView& treeView, const SADeviceModel::Ptr& leaf);
    std::optional<size_t> leafIndex(const SADeviceModel::Ptr& leaf) const;
    // The leaf's mark, and the selection under its place in the leaf list.
    void markLeaf(const SADeviceModel::Ptr& leaf, bool selected);
    void updateSubmit();

    int32_t _type = 0;
    std::optional<NSDate> _selectDate;
    std::string _searchKey, _timeBitmap;
    std::vector<SADeviceModel::Ptr> _dataSource, _deviceSourceArray, _allDeviceArray;
    std::map<size_t, SADeviceModel::Ptr> _selectDeviceMuDic;
    bool _isExpend = false;
    uint64_t _rebuildsStarted = 0, _rebuildsInstalled = 0;
    dispatch_queue_t _rebuildQueue;
    SAMessageFilterTitleView::Ptr _titleViewBtn;
    TreeView::Ptr _deviceTreeView;
    SAMessageFliterTopView::Ptr _topView;
    SAMessageFliterBottomView::Ptr _bottomView;
    SAMessageCalendarView::Ptr _calendarView;
};

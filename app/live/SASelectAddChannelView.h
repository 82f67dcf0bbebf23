#pragma once
// The channel picker of the live page: a two-level tree of the account's devices and their channels with a
// mark on every row, select all and confirm. Channels already in the split are listed marked (selectType 2)
// and cannot be chosen. The tree is built off the main thread from copies of the devices (the service's
// records and the split's channels are never touched there) and handed to the main queue finished; until
// then the tree shows no rows. Main thread apart from that build.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "TreeView/TreeView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceModel.h"

class SASelectAddChannelView : public UIView, public TreeViewDataSource, public TreeViewDelegate {
public:
    using Ptr = std::shared_ptr<SASelectAddChannelView>;

    // Inputs, set before creatUI.
    std::vector<SADeviceModel::Ptr> allDeviceSourceArray;
    std::vector<SAChannelModel::Ptr> deviceSelectedArr;
    // Built: level-0 rows, and every leaf in build order (a leaf's index there is its key).
    std::vector<SADeviceModel::Ptr> deviceSourceArray;
    std::vector<SADeviceModel::Ptr> allDeviceArray;
    std::map<size_t, SADeviceModel::Ptr> selectDeviceMuDic;
    std::vector<SADeviceModel::Ptr> selectAddMuArray;
    bool isExpend = false;
    bool landView = false;
    std::function<void(const std::vector<SADeviceModel::Ptr>&)> AddDevicesBlock;
    std::function<void(const std::vector<SADeviceModel::Ptr>&)> showCallBack;

    void creatUI();
    void getReloadData();
    void allButtonClick(const UIButton::Ptr& sender);
    void sureButtonClickMethod(const UIButton::Ptr& sender);
    void updateAllButton();
    void sureButtonStatus();
    void reloadTableViewCells();
    // A leaf row's tap (row selected) and a group row's mark button.
    void chooseLeaf(const SADeviceModel::Ptr& leaf);
    void toggleGroup(const SADeviceModel::Ptr& group, int selectType);
    // Whether the background build has been handed over.
    bool isBuilt() const { return _built; }

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UIButton::Ptr& allButton() const { return _allButton; }
    const UILabel::Ptr& allLabel() const { return _allLabel; }
    const TreeView::Ptr& treeView() const { return _treeView; }
    const UIButton::Ptr& sureButton() const { return _sureButton; }

    // The tree, built from copies: what the background step makes from the inputs, with the tree view's rows
    // of it opened whole (every group expanded), so the main queue only swaps them in.
    // The records are laid out together in a few blocks that go with the last of them.
    struct Built {
        std::vector<SADeviceModel::Ptr> rows, leaves;
        TreeView::Rows shown;
        size_t taken = 0;  // leaves already in the split (mark 2)
    };
    // Channels of the split, as (serial, channel number), read on the main thread before the build.
    using ShownKeys = std::vector<std::pair<std::string, int>>;
    static ShownKeys shownKeysOf(const std::vector<SAChannelModel::Ptr>& shown);
    // The record's own fields (never its children or marks), for copies that share nothing with the original.
    static void copyRecordFields(const SADeviceBaseModel& from, SADeviceBaseModel& to);
    static Built buildTree(const std::vector<SADeviceModel::Ptr>& devices, const ShownKeys& shown);

    // Tree view data source and delegate.
    NSInteger treeViewNumberOfChildrenOfItem(TreeView& treeView, const TreeViewItem& item) override;
    TreeViewItem treeViewChildOfItem(TreeView& treeView, NSInteger index, const TreeViewItem& item) override;
    UITableViewCell::Ptr treeViewCellForItem(TreeView& treeView, const TreeViewItem& item) override;
    void treeViewWillExpandRowForItem(TreeView& treeView, const TreeViewItem& item) override;
    void treeViewWillCollapseRowForItem(TreeView& treeView, const TreeViewItem& item) override;
    void treeViewDidSelectRowForItem(TreeView& treeView, const TreeViewItem& item) override;
    void treeViewDidEndDisplayingCell(TreeView& treeView, const UITableViewCell::Ptr& cell) override;

    // The main-queue step of the build: the rows shown, every group expanded, then showCallBack. A tree shown
    // before is dropped on a global queue.
    void applyBuilt(Built built);

private:
    std::optional<size_t> indexOfLeaf(const SADeviceModel::Ptr& leaf) const;
    void addChosen(size_t index, const SADeviceModel::Ptr& leaf);
    void removeChosen(size_t index, const SADeviceModel::Ptr& leaf);
    void setArrow(const TreeViewItem& item, bool expanded);

    UILabel::Ptr _titleLabel, _allLabel;
    UIButton::Ptr _allButton, _sureButton;
    TreeView::Ptr _treeView;
    CGFloat _rowHeight = 0;
    size_t _takenLeaves = 0;
    bool _built = false;
};

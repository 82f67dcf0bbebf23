/*
 * Builds a tree of devices and channels on a background queue, shows it, and tracks which leaves
 * the user marks. getReloadData gathers the inputs, buildTree makes new records in shared memory
 * blocks, and applyBuilt swaps them in on the main queue. A record's selectType is its mark: 0
 * free, 1 chosen, 2 already in the split. A choice is kept in selectDeviceMuDic, under the leaf's
 * index in allDeviceArray, and in selectAddMuArray in order of choosing, so the marking methods
 * update both. creatUI has to come first, since the others work on the tree view it makes.
 */
#include "live/SASelectAddChannelView.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <set>
#include <utility>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "common/tools/QZCCreatImage.h"
#include "live/SATreeTableViewCell.h"

namespace {

// Scales a length from a 750-unit-wide layout to the shorter side of the screen, so turning the
// device does not change the result: with a shorter side of 375, 120 units become 60 points.
CGFloat selectChannelS750(CGFloat n) {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height) * n / 750;
}

const char* const kTreeCell = "SATreeTableViewCell";

// The records of one built tree and their ability lists in a few large blocks, in the order the rows show
// them: dropping a tree frees a handful of blocks rather than thousands of records and lists (each a trip
// through the allocator's lock, which the main thread needs meanwhile), and a walk down the rows reads memory
// in order. Every record's control block holds the blocks, so they go with the last record or weak reference,
// wherever it is kept. Filled by the building thread, and after the hand-over by the main thread only (a list
// changed there).
using TreeBlocks = std::pmr::monotonic_buffer_resource;
// 262144 bytes for the first block; the resource asks for larger ones by itself when a tree needs
// more.
constexpr size_t kTreeBlock = size_t(256) << 10;

template <class T> struct TreeAllocator {
    using value_type = T;
    std::shared_ptr<TreeBlocks> blocks;
    explicit TreeAllocator(std::shared_ptr<TreeBlocks> made) : blocks(std::move(made)) {}
    // allocate_shared rebinds the allocator to its own internal type, which holds control block
    // and record together; this conversion makes the rebound copy share the same blocks.
    template <class U> TreeAllocator(const TreeAllocator<U>& other) : blocks(other.blocks) {}
    T* allocate(size_t n) { return static_cast<T*>(blocks->allocate(n * sizeof(T), alignof(T))); }
    // A monotonic resource gives memory back only when it is destroyed, so there is nothing to do
    // for a single record. Its destructor still runs.
    void deallocate(T*, size_t) noexcept {}
    template <class U> bool operator==(const TreeAllocator<U>& other) const { return blocks == other.blocks; }
};

// The record receives the blocks as a raw pointer. That holds because the allocator copy in its
// control block owns them, and the control block outlives the record.
SADeviceModel::Ptr newRecord(const TreeAllocator<SADeviceModel>& in) {
    // The ability lists too, so that dropping the tree frees none of them one by one.
    auto record = std::allocate_shared<SADeviceModel>(in, in.blocks.get());
    record->init();
    return record;
}

// A new device record with the listed device's own fields (the service's record stays untouched).
SADeviceModel::Ptr rowOf(const SADeviceModel& device, const TreeAllocator<SADeviceModel>& in) {
    auto row = newRecord(in);
    SASelectAddChannelView::copyRecordFields(device, *row);
    return row;
}

SADeviceModel::Ptr channelEntryOf(const SADeviceModel& device, const SAChannelModel& channel, bool single,
                                  const TreeAllocator<SADeviceModel>& in) {
    auto entry = newRecord(in);
    // Both states come from the channel, so a row can show its channel offline while the device
    // itself is online.
    entry->onlineState = channel.channelState;
    entry->channelState = channel.channelState;
    entry->isShowSelect = false;
    entry->channelId = channel.channelId;  // the entry's remoteChannel is its integer value
    entry->channelName = channel.channelName;
    entry->channelType = channel.channelType;
    entry->channelAbility = channel.channelAbility;
    entry->offlineTime = channel.offlineTime;
    entry->shareType = channel.shareType;
    // A channel without a protocol of its own inherits the device's.
    entry->accessProtocol = channel.accessProtocol.empty() ? device.accessProtocol : channel.accessProtocol;
    entry->deviceSn = device.deviceSn;
    entry->ability = device.ability;
    entry->channelCnt = device.channelCnt;
    entry->setDeviceUser(device.deviceUser());
    entry->devicePwd = device.devicePwd;
    // Only the sole channel of a device carries the device's name; with several channels the field
    // stays as init left it.
    if (single) entry->deviceName = device.deviceName;
    entry->isBelongtoNVR = true;
    return entry;
}

// Compares pointers, not contents. A leaf that is not in the list changes nothing, and the others
// keep their order.
void removeLeaf(std::vector<SADeviceModel::Ptr>& list, const SADeviceModel::Ptr& leaf) {
    list.erase(std::remove(list.begin(), list.end(), leaf), list.end());
}

}  // namespace

// Copies field by field, so a field added to the base model is missing from the rows made by rowOf
// until it is listed here too.
void SASelectAddChannelView::copyRecordFields(const SADeviceBaseModel& from, SADeviceBaseModel& to) {
    to.deviceSn = from.deviceSn;
    to.channelCnt = from.channelCnt;
    to.channelId = from.channelId;
    to.cloudStorageStatus = from.cloudStorageStatus;
    to.accessProtocol = from.accessProtocol;
    to.deviceIp = from.deviceIp;
    to.devicePort = from.devicePort;
    to.devicePwd = from.devicePwd;
    to.setDeviceUser(from.deviceUser());
    to.deviceName = from.deviceName;
    to.channelName = from.channelName;
    to.deviceType = from.deviceType;
    to.channelType = from.channelType;
    to.onlineState = from.onlineState;
    to.channelState = from.channelState;
    to.ability = from.ability;
    to.channelAbility = from.channelAbility;
    to.currentVersion = from.currentVersion;
    to.latestVersion = from.latestVersion;
    to.shareType = from.shareType;
    to.offlineTime = from.offlineTime;
    to.privateEnable = from.privateEnable;
    to.ownType = from.ownType;
    to.isBelongtoNVR = from.isBelongtoNVR;
}

// Null entries are skipped, so the result can be shorter than the input. Duplicates stay and do no
// harm: buildTree only asks whether a key is present.
SASelectAddChannelView::ShownKeys SASelectAddChannelView::shownKeysOf(const std::vector<SAChannelModel::Ptr>& shown) {
    ShownKeys keys;
    keys.reserve(shown.size());
    for (const auto& entry : shown)
        if (entry) keys.emplace_back(entry->deviceSn, entry->remoteChannel());
    return keys;
}

// Turns each device into a leaf row or a group with channel leaves, filling the lists and the
// count in one pass. A device with channels "1" to "4", of which the split shows number 2, adds
// one entry to rows, four to leaves, five to shown (the group and its channels) and one to taken;
// the group's own mark stays 0.
SASelectAddChannelView::Built SASelectAddChannelView::buildTree(const std::vector<SADeviceModel::Ptr>& devices,
                                                                const ShownKeys& shown) {
    Built built;
    const TreeAllocator<SADeviceModel> in(std::make_shared<TreeBlocks>(kTreeBlock));
    for (const auto& device : devices) {
        if (!device) continue;
        // Null channels are dropped first, so that the tests on the count below see real channels
        // only.
        std::vector<SAChannelModel::Ptr> channels;
        for (const auto& channel : device->channelList)
            if (channel) channels.push_back(channel);
        const bool single = channels.size() == 1;
        bool shownWhole = false;
        std::set<int> shownChannels;
        // For a device with one channel a matching serial is enough and the number is ignored.
        // With several, the numbers are gathered so that each channel can be looked up.
        for (const auto& [serial, number] : shown) {
            if (serial != device->deviceSn) continue;
            if (single) {
                shownWhole = true;
                break;
            }
            if (channels.size() > 1) shownChannels.insert(number);
        }
        auto row = rowOf(*device, in);
        row->selectType = 0;
        // An IPC with a single channel becomes one level-0 row standing for both device and
        // channel. It takes over the channel's fields and is entered as a leaf itself, having no
        // children.
        if (single && device->deviceType == "IPC") {
            const auto& only = *channels.front();
            row->channelId = only.channelId;
            row->channelAbility = only.channelAbility;
            row->channelName = only.channelName;
            row->channelState = only.channelState;
            row->channelType = only.channelType;
            row->offlineTime = only.offlineTime;
            row->shareType = only.shareType;
            row->channelCnt = "0";
            if (shownWhole) row->selectType = 2, ++built.taken;
            built.rows.push_back(row);
            built.leaves.push_back(row);
            built.shown.push_back({row, nullptr, 0, false});
            continue;
        }
        int online = 0;
        bool allShown = true;
        for (const auto& channel : channels) {
            auto entry = channelEntryOf(*device, *channel, single, in);
            // The id is text while the split's key is a number, so the id is compared by its
            // integer value.
            if (shownWhole || shownChannels.count(NSString::intValue(channel->channelId))) entry->selectType = 2;
            // The comparison adds 1 or 0; updateAllButton relies on this count matching the leaves
            // marked 2.
            built.taken += entry->selectType == 2;
            allShown = allShown && entry->selectType == 2;
            online += entry->channelState == "ONLINE";
            row->children.push_back(entry);
            built.leaves.push_back(entry);
        }
        row->onlineCount = online;
        // A device without channels gets no row at all. This test also keeps allShown, which
        // starts true, from marking an empty group.
        if (!row->children.empty()) {
            // The group counts as taken only when every channel is: with three of four in the
            // split its mark stays 0 and the fourth can still be chosen.
            if (allShown) row->selectType = 2;
            built.rows.push_back(row);
            built.shown.push_back({row, nullptr, 0, true});
            // The children follow their group directly, in the order of row->children, which is
            // the order treeViewChildOfItem answers with.
            for (const auto& entry : row->children) built.shown.push_back({entry, row, 1, false});
        }
    }
    return built;
}

// Lays the views out from top to bottom, each frame derived from the one before, so the order of
// the steps matters. The handlers hold the picker weakly because it owns the buttons that store
// them.
void SASelectAddChannelView::creatUI() {
    const CGFloat width = bounds().size.width, height = bounds().size.height;
    std::weak_ptr<SASelectAddChannelView> weak = self<SASelectAddChannelView>();
    // S cannot change while the picker shows (a size change closes it).
    _rowHeight = selectChannelS750(120);

    _titleLabel = NSNew<UILabel>();
    _titleLabel->setText(NSLocalizedString("tvm_my_device", ""));
    _titleLabel->setFont(lvSystemFont(17));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleLabel->setTextColor(landView ? UIColor::whiteColor() : UIColor::colorWithWhite(0.2, 1));
    _titleLabel->sizeToFit();
    CGRect title = _titleLabel->frame();
    title.origin = CGPointMake(selectChannelS750(36), selectChannelS750(30));
    _titleLabel->setFrame(title);
    addSubview(_titleLabel);
    const CGFloat titleMid = CGRectGetMidY(title), titleBottom = CGRectGetMaxY(title);

    _allButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _allButton->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateNormal);
    _allButton->setImage(UIImage::imageNamed("device_select_select"), UIControlStateSelected);
    // Half its height above titleMid, which centres the button on the title's line; its right edge
    // meets the view's.
    _allButton->setFrame(CGRectMake(width - selectChannelS750(100), titleMid - selectChannelS750(50),
                                    selectChannelS750(100), selectChannelS750(100)));
    _allButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto picker = weak.lock()) picker->allButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "allButtonClick:");
    addSubview(_allButton);

    _allLabel = NSNew<UILabel>();
    _allLabel->setText(NSLocalizedString("msg_select_btn_all", ""));
    _allLabel->setTextColor(UIColor::colorWithWhite(0.4, 1));
    _allLabel->setFont(lvSystemFont(13));
    _allLabel->sizeToFit();
    const CGSize all = _allLabel->frame().size;
    // Ends exactly where the button begins, whatever the length of the translated text.
    _allLabel->setFrame(CGRectMake(_allButton->frame().origin.x - all.width, titleMid - all.height / 2, all.width, all.height));
    addSubview(_allLabel);

    _treeView = NSAlloc<TreeView>();
    // In layout units the tree starts 23 below the title and ends 165 above the bottom edge. The
    // confirm button starts 23 lower, is 88 high and so leaves 54 free beneath it.
    _treeView->initWithFrame(
        CGRectMake(0, titleBottom + selectChannelS750(23), width, height - selectChannelS750(188) - titleBottom));
    _treeView->registerClass<SATreeTableViewCell>(kTreeCell);
    _treeView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // One height for every row: the table is not asked thousands of times at each reload.
    _treeView->setRowHeight(_rowHeight);
    _treeView->setBackgroundColor(UIColor::clearColor());
    _treeView->tableView()->setBackgroundColor(UIColor::clearColor());
    _treeView->setDataSource(std::static_pointer_cast<TreeViewDataSource>(self<SASelectAddChannelView>()));
    _treeView->setDelegate(std::static_pointer_cast<TreeViewDelegate>(self<SASelectAddChannelView>()));
    addSubview(_treeView);

    const CGRect sure = CGRectMake(selectChannelS750(72), CGRectGetMaxY(_treeView->frame()) + selectChannelS750(23),
                                   width - selectChannelS750(144), selectChannelS750(88));
    _sureButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _sureButton->setFrame(sure);
    _sureButton->layer()->setCornerRadius(sure.size.height / 2);
    _sureButton->setClipsToBounds(true);
    _sureButton->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({LVColor::lv_colorWithHexString("#46B2FF"), LVColor::lv_colorWithHexString("#0095FF")}, 1,
                                            CGRectMake(0, 0, sure.size.width, sure.size.height)),
        UIControlStateNormal);
    _sureButton->setTitle(NSLocalizedString("tvm_sure", ""), UIControlStateNormal);
    _sureButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _sureButton->titleLabel()->setFont(lvSystemFont(16));
    _sureButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto picker = weak.lock()) picker->sureButtonClickMethod(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "sureButtonClickMethod:");
    addSubview(_sureButton);
    // Gives the button its first look from the choices held, dimmed when there are none.
    sureButtonStatus();

    // Returns before the rows exist: they arrive later through the main queue, when the tree view
    // is in place.
    getReloadData();
}

// Starts a new build. The closure takes its own copies of the device list and the keys, so
// replacing the picker's input vectors meanwhile does not affect a build under way.
void SASelectAddChannelView::getReloadData() {
    deviceSourceArray.clear();
    _built = false;
    // Read here, on the main thread: the split's records are shared with its windows.
    auto devices = allDeviceSourceArray;
    auto shown = shownKeysOf(deviceSelectedArr);
    std::weak_ptr<SASelectAddChannelView> weak = self<SASelectAddChannelView>();
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, devices = std::move(devices), shown = std::move(shown)] {
        auto built = std::make_shared<Built>(buildTree(devices, shown));
        dispatch_async(dispatch_get_main_queue(), [weak, built] {
            // With the picker gone by now, nothing is applied and the finished tree goes away with
            // the closure.
            if (auto picker = weak.lock()) picker->applyBuilt(std::move(*built));
        });
    });
}

void SASelectAddChannelView::applyBuilt(Built built) {
    // Destroying thousands of records costs more than showing the new ones: the last references of the tree
    // shown before go to a queue of their own (its cells let go of theirs as the reload takes them off the
    // screen), and its memory goes back as a few blocks.
    auto previous = std::make_shared<Built>();
    // exchange puts the new list in place and hands back the old one without copying any record
    // pointers.
    previous->rows = std::exchange(deviceSourceArray, std::move(built.rows));
    previous->leaves = std::exchange(allDeviceArray, std::move(built.leaves));
    // Set, like allDeviceArray, before updateAllButton, which compares the two.
    _takenLeaves = built.taken;
    _built = true;
    updateAllButton();
    // Every group opened whole, as the build laid the rows out.
    isExpend = true;
    // The new rows go in and the ones shown before come back, to be dropped with the rest of the
    // previous tree.
    previous->shown = _treeView->reloadData(std::move(built.shown));
    // Back to false at once, so that later expanding and collapsing by the user turns the arrows
    // again.
    isExpend = false;
    // One queue for every drop: several threads freeing at once would fight over the allocator, the main
    // thread included.
    static const auto dropQueue = dispatch_queue_create("SASelectAddChannelView.drop", DISPATCH_QUEUE_SERIAL);
    // On a first build there is nothing to drop, so nothing is queued.
    if (!previous->shown.empty() || !previous->rows.empty())
        dispatch_async(dropQueue, [previous] { Built dropped = std::move(*previous); });
    // The callback may release the last outside reference to the picker while its list is still
    // being read.
    auto keep = self<SASelectAddChannelView>();
    if (showCallBack) showCallBack(deviceSourceArray);
}

// Searches by pointer, so a copy of a leaf with equal fields is not found. The index stays valid
// as a key until the next build replaces allDeviceArray.
std::optional<size_t> SASelectAddChannelView::indexOfLeaf(const SADeviceModel::Ptr& leaf) const {
    const auto found = std::find(allDeviceArray.begin(), allDeviceArray.end(), leaf);
    if (found == allDeviceArray.end()) return std::nullopt;
    return size_t(found - allDeviceArray.begin());
}

// The map replaces an entry under the same key but the vector would gain a duplicate, so callers
// remove the leaf or clear both first.
void SASelectAddChannelView::addChosen(size_t index, const SADeviceModel::Ptr& leaf) {
    selectDeviceMuDic[index] = leaf;
    selectAddMuArray.push_back(leaf);
}

// Does nothing for a leaf that was not chosen, so it can be called without checking.
void SASelectAddChannelView::removeChosen(size_t index, const SADeviceModel::Ptr& leaf) {
    selectDeviceMuDic.erase(index);
    removeLeaf(selectAddMuArray, leaf);
}

// Flips one leaf between free and chosen, then brings the buttons and the group's mark into line.
// Null and rows with children are ignored.
void SASelectAddChannelView::chooseLeaf(const SADeviceModel::Ptr& leaf) {
    if (!leaf || !leaf->children.empty()) return;
    // A leaf the tree does not hold has no key: nothing to choose (never key 0, another leaf's).
    const auto index = indexOfLeaf(leaf);
    if (!index) return;
    SATreeTableViewCell::Ptr cell;
    // A visible cell is asked for the next mark through its own click method; without one the mark
    // is worked out from the record.
    for (const auto& visible : _treeView->tableView()->visibleCells())
        if (auto row = NSDynamicCast<SATreeTableViewCell>(visible); row && row->currentModel == leaf) cell = row;
    // Without a cell, 0 becomes 1, 1 becomes 0, and 2 stays 2.
    const int next = cell ? cell->clickSelectButtonMethod() : (leaf->selectType == 2 ? 2 : 1 - (leaf->selectType == 1));
    // A leaf already in the split keeps its mark and touches neither list.
    if (next == 2) return;
    leaf->selectType = next;
    if (next == 1) {
        // Takes out an earlier entry first, so the leaf appears once, at the end of the order.
        removeLeaf(selectAddMuArray, leaf);
        addChosen(*index, leaf);
    } else {
        removeChosen(*index, leaf);
    }
    sureButtonStatus();
    updateAllButton();
    // A level-0 leaf has no parent, and then there is no group mark to update.
    if (auto parent = std::dynamic_pointer_cast<SADeviceModel>(_treeView->parentForItem(leaf))) {
        // Marks 1 and 2 both count as not free: children marked 1, 2, 1 make the group 1, while 1,
        // 0, 2 leave it at 0.
        const bool anyFree = std::any_of(parent->children.begin(), parent->children.end(),
                                         [](const auto& child) { return child->selectType == 0; });
        parent->selectType = anyFree ? 0 : 1;
        _treeView->reloadRowsForItems({parent}, UITableViewRowAnimationNone);
    }
}

// Gives the children of a group the passed mark and updates the choices to match.
void SASelectAddChannelView::toggleGroup(const SADeviceModel::Ptr& group, int selectType) {
    if (!group) return;
    std::vector<TreeViewItem> reload{group};
    for (const auto& base : group->children) {
        auto child = std::dynamic_pointer_cast<SADeviceModel>(base);
        // Channels already in the split are passed over, which keeps _takenLeaves correct.
        if (!child || child->selectType == 2) continue;
        child->selectType = selectType;
        const auto index = indexOfLeaf(child);
        if (!index) continue;
        // Removing first serves both directions: for mark 0 that is the whole change, and for mark
        // 1 it prevents a duplicate in selectAddMuArray.
        removeChosen(*index, child);
        if (selectType == 1) addChosen(*index, child);
    }
    // Children of a collapsed group have no rows to redraw; they are set up from their records
    // when the group opens.
    if (_treeView->isCellForItemExpanded(group))
        for (const auto& child : group->children) reload.push_back(child);
    _treeView->reloadRowsForItems(reload, UITableViewRowAnimationNone);
    sureButtonStatus();
    updateAllButton();
}

// Flips the button, then rebuilds both choice lists from nothing, so earlier single choices cannot
// appear twice. A null sender stands for the picker's own button.
void SASelectAddChannelView::allButtonClick(const UIButton::Ptr& sender) {
    const auto button = sender ? sender : _allButton;
    button->setSelected(!button->isSelected());
    selectDeviceMuDic.clear();
    selectAddMuArray.clear();
    const bool all = button->isSelected();
    for (const auto& row : deviceSourceArray) {
        for (const auto& base : row->children) {
            auto child = std::dynamic_pointer_cast<SADeviceModel>(base);
            if (!child || child->selectType == 2) continue;
            child->selectType = all ? 1 : 0;
            // When deselecting, the index is found but nothing is added: the lists were emptied
            // above.
            if (const auto index = indexOfLeaf(child); all && index) addChosen(*index, child);
        }
        // Leaves a device that is wholly in the split as it is, whether a group or a single row.
        if (row->selectType == 2) continue;
        // A row without children is a leaf and is chosen itself. A group is only marked, since its
        // channels were added above.
        if (row->children.empty() && all)
            if (const auto index = indexOfLeaf(row)) addChosen(*index, row);
        row->selectType = all ? 1 : 0;
    }
    // Settles the button by count rather than by the flip. With 10 leaves and 3 taken, selecting
    // all gives 7 + 3 = 10 and it stays on; deselecting gives 0 + 3 and it stays off. With all 10
    // taken it comes back on even after a tap.
    updateAllButton();
    reloadTableViewCells();
}

void SASelectAddChannelView::updateAllButton() {
    // Leaves already in the split count as taken; counting their marks rather than the split's entries keeps
    // the button right when the split holds a channel the list no longer has. The build counted them (no choice
    // changes a mark 2), so no call walks thousands of leaves.
    if (_allButton) _allButton->setSelected(allDeviceArray.size() == selectDeviceMuDic.size() + _takenLeaves);
    sureButtonStatus();
}

// Can run before creatUI has made the button, hence the check. With nothing chosen the button is
// dimmed and takes no touches.
void SASelectAddChannelView::sureButtonStatus() {
    if (!_sureButton) return;
    const bool any = !selectDeviceMuDic.empty();
    _sureButton->setAlpha(any ? 1.0 : 0.27);
    _sureButton->setUserInteractionEnabled(any);
}

// Redraws just the rows on the screen; the others read their marks from the records when their
// cells are set up.
void SASelectAddChannelView::reloadTableViewCells() {
    std::vector<TreeViewItem> items;
    for (const auto& cell : _treeView->tableView()->visibleCells())
        if (auto item = _treeView->itemForCell(cell)) items.push_back(item);
    _treeView->reloadRowsForItems(items, UITableViewRowAnimationNone);
}

void SASelectAddChannelView::sureButtonClickMethod(const UIButton::Ptr&) {
    // Without a block to receive them, the choices are left untouched.
    if (!AddDevicesBlock) return;
    auto keep = self<SASelectAddChannelView>();
    if (!selectDeviceMuDic.empty()) {
        // A copy, so the block can change selectAddMuArray without altering the list it is
        // reading.
        const auto chosen = selectAddMuArray;
        selectDeviceMuDic.clear();
        AddDevicesBlock(chosen);
    } else {
        // Called with nothing chosen, the block still runs and gets an empty list.
        AddDevicesBlock({});
    }
}

// A null item stands for the root, whose children are the device rows; a leaf answers 0.
NSInteger SASelectAddChannelView::treeViewNumberOfChildrenOfItem(TreeView&, const TreeViewItem& item) {
    if (!item) return NSInteger(deviceSourceArray.size());
    auto model = std::dynamic_pointer_cast<SADeviceModel>(item);
    return model ? NSInteger(model->children.size()) : 0;
}

// An index out of range gives null instead of reading past the list, at both levels.
TreeViewItem SASelectAddChannelView::treeViewChildOfItem(TreeView&, NSInteger index, const TreeViewItem& item) {
    if (!item) return index >= 0 && size_t(index) < deviceSourceArray.size() ? deviceSourceArray[size_t(index)] : nullptr;
    auto model = std::dynamic_pointer_cast<SADeviceModel>(item);
    if (!model || index < 0 || size_t(index) >= model->children.size()) return nullptr;
    return model->children[size_t(index)];
}

UITableViewCell::Ptr SASelectAddChannelView::treeViewCellForItem(TreeView& treeView, const TreeViewItem& item) {
    auto cell = NSDynamicCast<SATreeTableViewCell>(treeView.dequeueReusableCellWithIdentifier(kTreeCell));
    auto model = std::dynamic_pointer_cast<SADeviceModel>(item);
    // Without a cell of the expected class or a device record there is nothing to fill in; the
    // result may then be null.
    if (!cell || !model) return cell;
    const int level = treeView.levelForItem(item);
    cell->landView = landView;
    // The last argument is true for a closed group. isExpend counts as open, which covers cells
    // made during the hand-over in applyBuilt.
    cell->setupWithTitle(model, level, !(treeView.isCellForItemExpanded(item) || isExpend));
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    std::weak_ptr<SASelectAddChannelView> weak = self<SASelectAddChannelView>();
    // Held weakly so that a cell's action does not keep a record of a replaced tree alive.
    std::weak_ptr<SADeviceModel> weakModel = model;
    // Set at each use of the cell, because a reused one still carries the action of the row it
    // showed before.
    cell->selectButtonClickAction = [weak, weakModel](int selectType) {
        auto picker = weak.lock();
        auto group = weakModel.lock();
        if (picker && group) picker->toggleGroup(group, selectType);
    };
    return cell;
}

// Finds the cell by the record it shows. A row off the screen needs nothing: its arrow is set when
// its cell is next set up.
void SASelectAddChannelView::setArrow(const TreeViewItem& item, bool expanded) {
    for (const auto& visible : _treeView->tableView()->visibleCells())
        if (auto cell = NSDynamicCast<SATreeTableViewCell>(visible); cell && cell->currentModel == item) cell->setExpanded(expanded);
}

void SASelectAddChannelView::treeViewWillExpandRowForItem(TreeView&, const TreeViewItem& item) {
    if (!isExpend) setArrow(item, true);
}

void SASelectAddChannelView::treeViewWillCollapseRowForItem(TreeView&, const TreeViewItem& item) { setArrow(item, false); }

void SASelectAddChannelView::treeViewDidSelectRowForItem(TreeView&, const TreeViewItem& item) {
    // Group rows are left to the tree, which expands or collapses them.
    chooseLeaf(std::dynamic_pointer_cast<SADeviceModel>(item));
}

void SASelectAddChannelView::treeViewDidEndDisplayingCell(TreeView&, const UITableViewCell::Ptr& cell) {
    // A cell off the screen holds nothing of the tree: a replaced tree's last references, and with them its
    // freeing, stay with the queue that drops it, off the main thread.
    auto row = NSDynamicCast<SATreeTableViewCell>(cell);
    if (!row) return;
    // chooseLeaf and setArrow look cells up by this record, so a cleared cell matches no row until
    // treeViewCellForItem fills it again.
    row->currentModel.reset();
    row->selectButtonClickAction = nullptr;
}

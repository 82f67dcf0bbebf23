#pragma once
// The device search. Type 0 (search): the account's devices and channels filtered by a typed name or
// serial, with a history of ten texts shown as chips while the field is empty; a row opens live view, its
// menu button the device more-sheet, a long press the give-back or the deletion. Type 1 (scene selection):
// every camera and recorder channel carries a selection box, starting from the scene's members; confirming
// writes the selection into the scene in the order chosen and calls the block.
// Opened with: make, setType; for type 1 also setModel and setBlock; push.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "home/SADeviceModel.h"
#include "home/SASceneModel.h"
#include "home/search/SASearchHistoryView.h"
#include "home/search/SASearchResultCell.h"
#include "shell/SABaseViewController.h"

class SASearchDeviceVC : public SABaseViewController,
                         public UITableViewDataSource,
                         public UITableViewDelegate,
                         public SASearchHistoryViewDelegate,
                         public SASearchResultCellDelegate {
public:
    using Ptr = std::shared_ptr<SASearchDeviceVC>;
    using Block = std::function<void()>;
    static constexpr const char* kHistoryKey = "SASearchHistory";
    static constexpr size_t kHistoryLimit = 10;

    // What the menu button asks of the device more-sheet: the sheet of `recorder` with the recorder menu of
    // `menuType` (1 own, 2 shared) when a recorder is set, else the sheet of `item`.
    struct MoreSheet {
        SADeviceBaseModel::Ptr item;
        SADeviceModel::Ptr recorder;
        long long menuType = 0;
    };
    using MoreSheetPresenter = std::function<void(const MoreSheet& sheet)>;
    // The device more-sheet's entry; process-wide, set once by the home subsystem.
    static void setMoreSheetPresenter(MoreSheetPresenter presenter);

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const SASceneModel::Ptr& model() const { return _model; }
    void setModel(SASceneModel::Ptr model) { _model = std::move(model); }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const std::vector<SADeviceModel::Ptr>& allDevices() const { return _allDevices; }
    const std::vector<SADeviceModel::Ptr>& sources() const { return _sources; }
    const std::vector<SADeviceBaseModel::Ptr>& selects() const { return _selects; }
    const UITextField::Ptr& searchField() const { return _searchField; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& clearBtn() const { return _clearBtn; }
    const UIView::Ptr& searchLine() const { return _searchLine; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }
    const SASearchHistoryView::Ptr& historyView() const { return _historyView; }
    int loadsAnswered() const { return _loadsAnswered; }
    // The stored history, newest first.
    static std::vector<std::string> storedHistory();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // With the spinner unless quiet (after a change, whose toast stays on screen).
    void requestDevices(bool quiet = false);
    void fliterDevice();
    void saveSearchStatus();
    void textChanged();
    void clearClick();
    void confirmClick();
    // The row's model changed its selection (type 1).
    void selectionChanged(const SADeviceBaseModel::Ptr& model);
    // The menu button of a row (type 0).
    void showMenu(const SADeviceBaseModel::Ptr& model, NSInteger section);

    // Table.
    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 0.01; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    void searchHistoryViewClick(NSInteger flag, const std::string& title) override;
    void searchResultCellLongPress(const SADeviceBaseModel::Ptr& model) override;

private:
    static bool isRecorder(const SADeviceBaseModel& device);
    SADeviceModel::Ptr loadedDevice(const std::string& serial) const;
    bool sceneHolds(const SADeviceBaseModel::Ptr& record) const;
    void markLoaded();
    void showHistory(const std::vector<std::string>& history);
    void showTable();
    void updateEmptyState();
    void updateSelectButton();
    void openResult(const NSIndexPath& indexPath);
    void deleteDevice(const std::string& serial);
    void removeShare(const std::string& serial);
    void clearHistory();

    NSInteger _type = 0;
    SASceneModel::Ptr _model;
    Block _block;
    std::vector<SADeviceModel::Ptr> _allDevices, _sources;
    std::vector<SADeviceBaseModel::Ptr> _selects;
    UITextField::Ptr _searchField;
    UIButton::Ptr _cancelBtn, _clearBtn, _selectBtn;
    UIView::Ptr _searchLine, _topLine;
    UITableView::Ptr _tableView;
    SASearchHistoryView::Ptr _historyView;
    int _loadsAnswered = 0;
};

#pragma once
// The alarm messages of one category for every device of the account, by day (newest first), ten at a
// time: pull to refresh, pull up for more, a tap marks a message read and opens its clip, the more sheet
// marks all read, deletes all (after a confirmation) or starts edit mode (select, delete selected).
//
// Replies of an older load (a refresh started meanwhile) are dropped, and a pending read mark is kept by the
// message's id, so neither lands on another row. A push while in edit mode leaves edit mode first.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MJRefresh/MJRefreshAutoFooter.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "messages/model/SAMessageModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;
class QZCAlarmPicturePreview;

class SAMessageWarnListController : public SABaseViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public MessageWarnItemCellDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageWarnListController>;
    // One day's messages, in the order the service sent them.
    struct DaySection {
        std::string time;
        std::vector<SAMessageModel::Ptr> list;
    };

    ~SAMessageWarnListController() override;
    const std::string& alarmCategory() const { return _alarmCategory; }
    void setAlarmCategory(const std::string& category) { _alarmCategory = category; }

    void viewDidLoad() override;
    void back() override;
    // A push arrived for the list on screen: out of edit mode, and the first page afresh (the filter kept).
    virtual void receivePushMessage();
    void loadData();
    void getMessageData();
    void readAllMsgActionWithIds(const std::optional<std::vector<int64_t>>& ids);
    void clearAllMsgActionWithIds(const std::vector<int64_t>& ids, bool all);
    void editAction();
    void startEdit();
    void selectAction();
    void deleteAction();
    void cancelAction();
    void calculateSelectCount();
    std::vector<int64_t> getSelectIds() const;
    // Opens the filter page with the filter in force.
    void filterAction();
    // The filter page's hand-back: state 0 applied, -1 reset.
    void messageFilterVCBlock(int state, int64_t dateIndex, const std::optional<NSDate>& date, const NSArray& devices);

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    void selectItemIndex(const NSIndexPath& indexPath, bool state) override;

    // The picture preview of a first- or second-generation alarm (its clip page from the alert).
    void downloadImageShowTip(const SAMessageModel::Ptr& message);
    const std::shared_ptr<QZCAlarmPicturePreview>& preview() const { return _preview; }
    // The header text of a section.
    std::string sectionTitle(NSInteger section) const;

    const std::vector<SAMessageModel::Ptr>& dataSource() const { return _dataSource; }
    const std::vector<DaySection>& sectionSource() const { return _sectionSource; }
    int64_t startId() const { return _startId; }
    bool isEditing() const { return _isEdit; }
    bool isHandle() const { return _isHandle; }
    const UITableView::Ptr& tableview() const { return _tableview; }
    const UIButton::Ptr& deleteBtn() const { return _deleteBtn; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }
    const UIButton::Ptr& editBtn() const { return _editBtn; }
    const UIButton::Ptr& filterBtn() const { return _filterBtn; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    MJRefreshAutoFooter::Ptr footer() const;
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }

private:
    void setNavi();
    void setUI();
    void handleSectionDate();
    void cancelRestLayout();
    void layoutDeleteBar();
    void markRead(int64_t id);

    std::string _alarmCategory;
    std::vector<SAMessageModel::Ptr> _dataSource;
    std::vector<DaySection> _sectionSource;
    int64_t _startId = -1;
    std::map<std::string, int64_t> _timeRecordCountDic;
    int _type = -1;
    int64_t _filterDateIndex = 0;
    std::optional<NSDate> _selectDate;
    NSArray _receiveArr;
    bool _isEdit = false;
    bool _isHandle = false;
    // The message whose read mark is on its way.
    std::optional<int64_t> _pendingReadId;
    // Each loadData starts a new number; replies of an older one are dropped.
    uint64_t _loadNumber = 0;
    UIButton::Ptr _backBtn, _editBtn, _filterBtn, _selectBtn, _cancelBtn, _deleteBtn;
    UITableView::Ptr _tableview;
    std::shared_ptr<EmptyStateView> _emptyState;
    std::shared_ptr<QZCAlarmPicturePreview> _preview;
    std::vector<std::shared_ptr<NSObject>> _observers;
};

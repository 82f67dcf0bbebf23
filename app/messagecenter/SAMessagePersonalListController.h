#pragma once
// The edit mode of the personal messages: the account's messages loaded afresh, ten at a time, one section a
// day (newest first), each row with a selection box; select one by one or all, delete the selection after a
// confirmation. Opened by the personal page's "more" sheet with plain init; it pops itself on cancel and after
// a successful delete.
//
// One list request is on the way at a time: a pull-up meanwhile sends nothing, and a reload supersedes it (its
// reply is dropped and the first page asked for), so rows never come twice nor are selections counted twice.
// A message whose time has no readable day keeps its text as its day; such days sort after every readable one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MJRefresh/MJRefreshAutoFooter.h"
#include "MJRefresh/MJRefreshHeader.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "messagecenter/SAMessagePersonalCell.h"
#include "messagecenter/SAMessagePersonalModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SAMessagePersonalListController : public SABaseViewController,
                                        public UITableViewDataSource,
                                        public UITableViewDelegate,
                                        public SAMessagePersonalCellDelegate {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalListController>;
    static constexpr NSInteger kPageSize = 10;
    // One day's messages of dataSource, in dataSource order; time is the day "yyyy-MM-dd".
    struct DaySection {
        std::string time;
        std::vector<SAMessagePersonalModel::Ptr> list;
    };

    ~SAMessagePersonalListController() override;

    bool isEdit() const { return _isEdit; }
    const UITableView::Ptr& tableview() const { return _tableview; }
    const std::vector<SAMessagePersonalModel::Ptr>& dataSource() const { return _dataSource; }
    const std::vector<DaySection>& sectionSource() const { return _sectionSource; }
    // The "dayCount" of the last successful list reply: day to the account's number of messages that day.
    const std::map<std::string, int64_t>& timeRecordCountDic() const { return _timeRecordCountDic; }
    int64_t startId() const { return _startId; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& deleteBtn() const { return _deleteBtn; }
    MJRefreshHeader::Ptr header() const;
    MJRefreshAutoFooter::Ptr footer() const;
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    // A list request is on its way.
    bool isLoading() const { return _isLoading; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // From the first page.
    void loadData();
    // The page after startId (the first when -1); nothing while a list request is on its way.
    void getMessageData();
    // Regroups dataSource into sectionSource, counts the selection and reloads the table.
    void handleSectionDate();
    void calculateSelectCount();
    // The selected messages in table order.
    std::vector<int64_t> getSelectIds() const;
    void selectAction();
    void deleteAction();
    // Sends the delete of these messages (nothing for none).
    void clearAllMsgActionWithIds(const std::vector<int64_t>& ids);
    void backAction();
    // The header text of a section: its day as "MM/dd" and the day's count.
    std::string sectionTitle(NSInteger section) const;

    void selectItemIndex(const NSIndexPath& indexPath, bool state) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    void setNavi();
    void setUI();
    void layoutDeleteBar();
    void handleListReply(const PlistValue& reply, bool firstPage);
    SAMessagePersonalModel::Ptr messageAt(const NSIndexPath& indexPath) const;

    bool _isEdit = false;
    std::vector<SAMessagePersonalModel::Ptr> _dataSource;
    std::vector<DaySection> _sectionSource;
    std::map<std::string, int64_t> _timeRecordCountDic;
    int64_t _startId = -1;
    bool _isLoading = false;
    // Each loadData starts a new number; a reply sent under an older one is dropped.
    uint64_t _loadNumber = 0;
    bool _isDeleting = false;
    UIButton::Ptr _selectBtn, _cancelBtn, _deleteBtn;
    UITableView::Ptr _tableview;
    std::shared_ptr<EmptyStateView> _emptyState;
};

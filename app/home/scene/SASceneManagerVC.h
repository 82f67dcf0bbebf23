#pragma once
// The scene manager: every scene of the account in the service's order, reordered by a long press and a
// drag (the new order goes to the service at once), deleted by a swipe, opened in the scene editor by a
// tap; the bottom button creates one while fewer than 100 exist. Opened by pushing a new page.

#include <memory>
#include <vector>

#include "MovableCellTableView/MovableCellTableView.h"
#include "UIKit/UIButton.h"
#include "home/SASceneModel.h"
#include "shell/SABaseViewController.h"

class SASceneManagerVC : public SABaseViewController,
                         public MovableCellTableViewDataSource,
                         public MovableCellTableViewDelegate {
public:
    using Ptr = std::shared_ptr<SASceneManagerVC>;
    static constexpr size_t kSceneLimit = 100;
    static constexpr double kDeletedNoticeDelay = 1.5;

    std::vector<SASceneModel::Ptr>& sources() { return _sources; }
    const MovableCellTableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& footView() const { return _footView; }
    UIButton::Ptr createBtn() const { return _createBtn.lock(); }
    // List replies and failures handled since the page loaded.
    int loadsAnswered() const { return _loadsAnswered; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadList();
    void createClick();
    // Removes the scene at once and asks the service to delete it; a refusal reloads the list.
    void deleteSceneAtIndex(size_t index);
    // Sends the present order of `sources`, "sort" counted from 0.
    void sendOrder();

    // Table.
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_sources.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::vector<UITableViewRowAction::Ptr> editActionsForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    std::vector<MovableCellRows> dataSourceArrayInTableView(MovableCellTableView&) override {
        return {MovableCellRows::of(_sources)};
    }
    void customizeMovalbeCell(MovableCellTableView&, UIView& snapshot) override;
    void endMoveCellAtIndexPath(MovableCellTableView&, const NSIndexPath&) override;

private:
    void updateCreateButton();
    void updateEmptyView();
    void endRefreshing();
    void openEditor(NSInteger type, SASceneModel::Ptr model);

    std::vector<SASceneModel::Ptr> _sources;
    MovableCellTableView::Ptr _tableView;
    UIView::Ptr _footView;
    std::weak_ptr<UIButton> _createBtn;
    int _loadsAnswered = 0;
};

/*
 * Shows all scenes in a list that can be pulled to reload, reordered by dragging, swiped to delete
 * and tapped to edit. _sources is the one list behind all of this: an accepted load replaces it,
 * while deleting changes it before the service has answered. When the service refuses a deletion
 * or a new order, the page loads the list again so that the screen returns to the service's state.
 * Accepted changes are announced through a notification, and the editor reports back through a
 * refresh block that reloads.
 */
#include "home/scene/SASceneManagerVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "MJExtension/MJExtension.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "home/scene/SAAddSceneVC.h"
#include "home/scene/SAScenePreviewCell.h"
#include "home/scene/SASceneReply.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

const char* const kScenePreviewCellId = "SAScenePreviewCell";

UIColor::Ptr sceneManagerHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

}  // namespace

void SASceneManagerVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("home_scene_all", ""));
    view()->setBackgroundColor(sceneManagerHexColor("#F6F7FA"));
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    // The button takes the top 44 points of the footer. With bars higher than 64 the footer grows
    // to 78, which leaves 34 points free below the button.
    const CGFloat footHeight = bars > 64 ? 78 : 44;
    const CGFloat listHeight = screen.height - bars - footHeight - 10;

    auto self = std::static_pointer_cast<SASceneManagerVC>(shared_from_this());
    _tableView = MovableCellTableView::tableViewWithFrame(CGRectMake(0, bars, screen.width, listHeight),
                                                          UITableViewStylePlain);
    SASceneReply::stylePlainTable(*_tableView);
    _tableView->registerClass<SAScenePreviewCell>(kScenePreviewCellId);
    // A row lifts for dragging only after a press of one second, which keeps ordinary taps and
    // scrolling apart from reordering.
    _tableView->longPressGesture()->setMinimumPressDuration(1);
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    auto weak = NSWeak<SASceneManagerVC>(this);
    // The page owns the table and the table keeps this block, so the weak capture avoids a cycle.
    MJRefresh::setMj_header(*_tableView, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadList();
    }));
    view()->addSubview(_tableView);

    _footView = UIView::viewWithFrame(CGRectMake(0, bars + listHeight, screen.width, footHeight));
    _footView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_footView);
    auto create = SASceneReply::textButton(CGRectMake(0, 0, screen.width, 44), NSLocalizedString("home_create_scene", ""),
                                           "#46B2FF", 16, [weak] {
        if (auto page = weak.lock()) page->createClick();
    }, "createClick:");
    create->setBackgroundColor(UIColor::whiteColor());
    // updateCreateButton disables the button at the scene limit, and the grey title shows that
    // state.
    create->setTitleColor(sceneManagerHexColor("#999999"), UIControlStateDisabled);
    _footView->addSubview(create);
    _createBtn = create;

    loadList();
}

void SASceneManagerVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    hiddenNaviBarLine();
}

// Serves the first load, the pull to reload, the editor's refresh block and the recovery after a
// refused change. Either kind of answer ends the pull header and settles the empty view.
void SASceneManagerVC::loadList() {
    STProgressHUD::show();
    auto weak = NSWeak<SASceneManagerVC>(this);
    SAHomeModuleRequest::getSceneListWithParame(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadsAnswered;
            STProgressHUD::dismiss();
            page->endRefreshing();
            // A refused reply keeps the list already shown. The empty view is still updated
            // afterwards, so a refused first load ends with the empty notice and not a blank
            // table.
            if (auto model = SASceneReply::accepted(reply)) {
                page->_sources = mj_objectArrayWithKeyValuesArray<SASceneModel>(model->data());
                page->_tableView->reloadData();
                page->updateCreateButton();
            }
            page->updateEmptyView();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadsAnswered;
            page->endRefreshing();
            page->updateEmptyView();
        });
}

// The button goes off once the count reaches kSceneLimit, not only when it passes it. This has to
// run after _sources changes for good, that is after an accepted load or an accepted deletion.
void SASceneManagerVC::updateCreateButton() {
    if (auto button = createBtn()) button->setEnabled(_sources.size() < kSceneLimit);
}

void SASceneManagerVC::updateEmptyView() {
    if (_sources.empty()) showEmptyViewOnView(_tableView, "no_scene", NSLocalizedString("home_no_scene", ""));
    else removeEmptyView();
}

void SASceneManagerVC::endRefreshing() {
    if (auto header = MJRefresh::mj_header(*_tableView)) header->endRefreshing();
}

// Type 0 creates and type 1 modifies, and the editor needs both type and model before it is
// pushed. The block holds the page weakly, so an open editor doesn't keep it alive.
void SASceneManagerVC::openEditor(NSInteger type, SASceneModel::Ptr model) {
    auto editor = NSNew<SAAddSceneVC>();
    editor->setType(type);
    editor->setModel(std::move(model));
    auto weak = NSWeak<SASceneManagerVC>(this);
    editor->setRefreshRequestBlock([weak](const std::string&) {
        if (auto page = weak.lock()) page->loadList();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

void SASceneManagerVC::createClick() { openEditor(0, NSNew<SASceneModel>()); }

UITableViewCell::Ptr SASceneManagerVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAScenePreviewCell>(tableView.dequeueReusableCellWithIdentifier(kScenePreviewCellId, indexPath));
    if (!cell) return nullptr;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    if (size_t(indexPath.row) < _sources.size()) cell->setModel(_sources[size_t(indexPath.row)]);
    return cell;
}

UIView::Ptr SASceneManagerVC::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, 10));
    strip->setBackgroundColor(sceneManagerHexColor("#F6F7FA"));
    return strip;
}

void SASceneManagerVC::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (size_t(indexPath.row) >= _sources.size()) return;
    // The editor works on a copy, so edits that are abandoned never show in this list. Saved ones
    // arrive with the reload.
    openEditor(1, _sources[size_t(indexPath.row)]->copy());
}

std::vector<UITableViewRowAction::Ptr> SASceneManagerVC::editActionsForRowAtIndexPath(UITableView&,
                                                                                   const NSIndexPath&) {
    auto weak = NSWeak<SASceneManagerVC>(this);
    auto remove = UITableViewRowAction::rowActionWithStyle(
        UITableViewRowActionStyleDestructive, NSLocalizedString("delete", ""),
        [weak](UITableViewRowAction&, const NSIndexPath& path) {
            // The index comes from the path handed to the action when it is tapped, not from the
            // path the actions were built for.
            if (auto page = weak.lock()) page->deleteSceneAtIndex(size_t(path.row));
        });
    remove->setBackgroundColor(sceneManagerHexColor("#46B2FF"));
    return {remove};
}

// Removes the row at once and lets the service confirm later. An index past the end is ignored,
// which covers a list that became shorter in the meantime.
void SASceneManagerVC::deleteSceneAtIndex(size_t index) {
    if (index >= _sources.size()) return;
    // The id has to be copied before the erase: afterwards the same index means the next scene, or
    // nothing at all. With A, B, C and index 1, B is deleted and index 1 then holds C.
    const std::string sceneId = _sources[index]->sceneId;
    _sources.erase(_sources.begin() + std::ptrdiff_t(index));
    STProgressHUD::show();
    auto weak = NSWeak<SASceneManagerVC>(this);
    SAHomeModuleRequest::sceneDeleteWithParame(
        {{"sceneId", PlistValue(sceneId)}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is looked up, so the progress display also goes away when
            // the page has been closed.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            if (!SASceneReply::accepted(reply)) {
                // The scene is still there: show the service's list, not the local guess.
                page->loadList();
                return;
            }
            STProgressHUD::saas_showWithStatus(NSLocalizedString("device_scence_delete_success", ""));
            // The button is updated only now, not when the row disappeared, because until the
            // service accepts the deletion the scene still counts towards the limit.
            page->updateCreateButton();
            // The delay leaves the success message on screen before listeners react. The inner
            // block captures nothing, so the notification is posted even if the page closes during
            // the wait.
            dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kDeletedNoticeDelay * NSEC_PER_SEC)),
                           dispatch_get_main_queue(), [] {
                NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationSceneChangedComplete);
            });
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // Whether the service deleted it is unknown; the next load tells.
            STProgressHUD::dismiss();
        });
    // These lines run without waiting for the answer. The swipe is closed and the table reloaded
    // so that its rows match the shortened _sources, and deleting the last scene brings up the
    // empty view right away.
    _tableView->setEditing(false, false);
    _tableView->reloadData();
    updateEmptyView();
}

void SASceneManagerVC::customizeMovalbeCell(MovableCellTableView&, UIView& snapshot) {
    auto layer = snapshot.layer();
    layer->setShadowColor(UIColor::blackColor()->colorWithAlphaComponent(0.5)->CGColor());
    // The shadow is drawn outside the layer's bounds, so masking would cut it off. With no offset
    // it spreads evenly around the lifted row.
    layer->setMasksToBounds(false);
    layer->setCornerRadius(10);
    layer->setShadowOffset(CGSizeMake(0, 0));
    layer->setShadowOpacity(1);
    layer->setShadowRadius(10);
}

// Called when a drag ends. sendOrder takes the order from _sources, so the move must already be
// applied there by this point.
void SASceneManagerVC::endMoveCellAtIndexPath(MovableCellTableView&, const NSIndexPath&) {
    _tableView->reloadData();
    sendOrder();
}

// Sends the position of every scene, counted from 0, and not just the moved one. Dragging C to the
// top of A, B, C sends C as 0, A as 1 and B as 2.
void SASceneManagerVC::sendOrder() {
    NSArray scenes;
    for (size_t i = 0; i < _sources.size(); ++i)
        scenes.push_back(PlistValue::dictionary(
            {{"sceneId", PlistValue(_sources[i]->sceneId)}, {"sort", PlistValue(static_cast<long long>(i))}}));
    STProgressHUD::show();
    auto weak = NSWeak<SASceneManagerVC>(this);
    SAHomeModuleRequest::sceneSortWithParame(
        {{"scenes", PlistValue(scenes)}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            // The page is needed only for the reload after a refusal. An accepted order is
            // announced even if the page has gone, and at once, without the delay used after a
            // deletion.
            if (SASceneReply::accepted(reply)) {
                NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationSceneChangedComplete);
                return;
            }
            // The service kept its order: show it rather than the one it refused.
            if (auto page = weak.lock()) page->loadList();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

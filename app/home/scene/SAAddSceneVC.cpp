/*
 * Runs the page that creates a scene, or modifies or deletes one when _type is 1. What the user
 * edits lives in _model: the name page and the device page report back through blocks, the table
 * is drawn from the model, and saving builds the request body from it. In modify mode the scene's
 * members are fetched first, and until that succeeds _membersLoaded keeps both saving and choosing
 * devices closed. An accepted save or delete ends in finish, which sets _finishing, waits, posts
 * the notifications and pops the page.
 */
#include "home/scene/SAAddSceneVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSValueObject.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/ToolBox.h"
#include "home/SAChannelModel.h"
#include "home/scene/SASceneNameVC.h"
#include "home/scene/SASceneReply.h"
#include "home/scene/SASceneSelectCell.h"
#include "home/scene/SASceneSelectDeviceCell.h"
#include "home/search/SASearchDeviceVC.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

const char* const kSelectId = "SASceneSelectCell";
const char* const kDeviceId = "SASceneSelectDeviceCell";

UIColor::Ptr addSceneHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

// Reply codes of a save that get a message of their own in saveClick.
constexpr long long kNameRefused = 1001, kSceneLimit = 3030;

}  // namespace

// Builds the table, the foot bar and the retry button, and starts the member request last, because
// loadMembers and updateSaveState use those views.
void SAAddSceneVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // A new scene starts from an empty model; the methods below dereference _model without
    // checking it.
    if (!_model) _model = NSNew<SASceneModel>();
    const bool modify = _type == 1;
    setTitle(NSLocalizedString(modify ? "home_scene_modify" : "home_create_scene", ""));
    const double scale = SASceneReply::fontScale();
    // The page owns the buttons that hold these blocks, so a strong capture would keep the page
    // alive for good.
    auto weak = NSWeak<SAAddSceneVC>(this);
    if (modify) {
        auto remove = SASceneReply::textButton(CGRectMake(0, 0, 32, 30), NSLocalizedString("delete", ""), "#333333", 16, [weak] {
            if (auto page = weak.lock()) page->deleteClick();
        }, "deleteClick");
        LVFixMultiClick::setTimeInterval(remove, 1);
        // The title shrinks into the bar button's 32 points.
        remove->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        remove->titleLabel()->setMinimumScaleFactor(0.5);
        auto item = NSAlloc<UIBarButtonItem>();
        item->initWithCustomView(remove);
        navigationItem()->setRightBarButtonItem(item);
        _deleteBtn = remove;
    }

    CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    // The foot bar is taller under bars above 64 points, while its button stays 44 high at the
    // top. With a screen height of 812 and bars of 88, the foot takes 78 and the table 812 - 88 -
    // 78 = 646, so the foot starts at 734.
    const CGFloat footHeight = bars > 64 ? 78 : 44;
    const CGFloat tableHeight = std::max<CGFloat>(0, screen.height - bars - footHeight);
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, bars, screen.width, tableHeight), UITableViewStylePlain);
    SASceneReply::stylePlainTable(*_tableView);
    _tableView->registerClass<SASceneSelectCell>(kSelectId);
    _tableView->registerClass<SASceneSelectDeviceCell>(kDeviceId);
    auto self = std::static_pointer_cast<SAAddSceneVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    _footView = UIView::viewWithFrame(CGRectMake(0, bars + tableHeight, screen.width, footHeight));
    _footView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_footView);
    // The title starts grey for a new scene and turns blue in nameChosen; a scene being modified
    // already has a name, so it starts blue.
    auto create = SASceneReply::textButton(CGRectMake(0, 0, screen.width, 44),
                                           NSLocalizedString(modify ? "makeSure_modify" : "home_create_scene", ""),
                                           modify ? "#46B2FF" : "#999999", 16, [weak] {
        if (auto page = weak.lock()) page->saveClick();
    }, "createClick:");
    create->setBackgroundColor(UIColor::whiteColor());
    create->setTitleColor(addSceneHexColor("#999999"), UIControlStateDisabled);
    _footView->addSubview(create);
    _createBtn = create;

    // Kept by the page and not added to a view here: viewForHeaderInSection puts it into whichever
    // header strip the table asks for last.
    _retryBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _retryBtn->setTitle(NSLocalizedString("home_scene_members_retry", ""), UIControlStateNormal);
    _retryBtn->setTitleColor(addSceneHexColor("#46B2FF"), UIControlStateNormal);
    _retryBtn->titleLabel()->setFont(UIFont::systemFontOfSize(12 * scale));
    _retryBtn->setHidden(true);
    _retryBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->loadMembers();
    }, UIControlEventTouchUpInside, "retryClick:");

    if (modify) {
        // Cleared before updateSaveState so the save button is disabled while the request runs.
        // The retry button stays hidden too, as no load has been answered yet.
        _membersLoaded = false;
        updateSaveState();
        loadMembers();
    }
}

void SAAddSceneVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    hiddenNaviBarLine();
}

// Saving needs loaded members and no finish under way. Retry shows only after an answer that
// brought no members: at _loadsAnswered 0 it is hidden, after one failed load it appears.
void SAAddSceneVC::updateSaveState() {
    if (auto button = createBtn()) button->setEnabled(_membersLoaded && !_finishing);
    _retryBtn->setHidden(_membersLoaded || _loadsAnswered == 0);
}

// Fetches the members of the scene being modified. Does nothing once they are loaded, since the
// reply is appended to the working list and a further load would double the entries.
void SAAddSceneVC::loadMembers() {
    if (_membersLoaded) return;
    _retryBtn->setHidden(true);
    STProgressHUD::show();
    auto weak = NSWeak<SAAddSceneVC>(this);
    SAHomeModuleRequest::getSceneChannelListWithParame(
        {{"sceneId", PlistValue(_model->sceneId)}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // Counted for replies and failures alike, before updateSaveState reads it to decide
            // whether retry may show.
            ++page->_loadsAnswered;
            STProgressHUD::dismiss();
            auto model = SASceneReply::accepted(reply);
            // Only a real list counts as loaded: saving after anything else would replace the members.
            if (model && model->data().isDictionary() && model->data()["channelList"].isArray()) {
                auto& devices = page->_model->devices();
                for (auto& channel : mj_objectArrayWithKeyValuesArray<SAChannelModel>(model->data()["channelList"]))
                    devices.push_back(channel);
                page->_membersLoaded = true;
                page->_tableView->reloadData();
            } else if (model) {
                // Reached when the reply was accepted but holds no channel list; a reply that
                // accepted() turns down gets no message here.
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
            }
            page->updateSaveState();
            page->_tableView->reloadData();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadsAnswered;
            page->updateSaveState();
            page->_tableView->reloadData();
        });
}

// Sections 0 and 1 are the single name and device-choice rows; section 2 has a row for each
// member.
NSInteger SAAddSceneVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (section < 2) return 1;
    return NSInteger(_model ? _model->devices().size() : 0);
}

UITableViewCell::Ptr SAAddSceneVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (indexPath.section < 2) {
        auto cell = std::dynamic_pointer_cast<SASceneSelectCell>(tableView.dequeueReusableCellWithIdentifier(kSelectId, indexPath));
        if (!cell) return nullptr;
        const bool name = indexPath.section == 0;
        cell->setTitle(NSLocalizedString(name ? "home_scene_name" : "home_select_device", ""));
        cell->setName(name ? _model->sceneName : std::string());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SASceneSelectDeviceCell>(tableView.dequeueReusableCellWithIdentifier(kDeviceId, indexPath));
    if (!cell) return nullptr;
    const auto& devices = _model->devices();
    // The row is checked against the list because the model's devices can change between table
    // reloads.
    if (size_t(indexPath.row) < devices.size()) cell->setModel(devices[size_t(indexPath.row)]);
    auto weak = NSWeak<SAAddSceneVC>(this);
    cell->setBlock([weak](const SADeviceBaseModel::Ptr& member) {
        if (auto page = weak.lock()) page->removeMember(member);
    });
    return cell;
}

UIView::Ptr SAAddSceneVC::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    const CGFloat width = tableView.bounds().size.width;
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, width, section == 2 ? 30 : 10));
    strip->setBackgroundColor(addSceneHexColor("#F6F7FA"));
    if (section != 2) return strip;
    // Only the strip above the members carries the caption and the retry button.
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(15, 5, 200, 20));
    label->setText(NSLocalizedString("home_select_devices", ""));
    label->setTextColor(addSceneHexColor("#999999"));
    label->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
    strip->addSubview(label);
    // Adding the button to the new strip takes it out of the former one, as a view has one parent.
    // On a table 375 wide it spans x 160 to 360, leaving a 15-point margin on the right.
    _retryBtn->setFrame(CGRectMake(width - 215, 0, 200, 30));
    _retryBtn->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    strip->addSubview(_retryBtn);
    return strip;
}

// Member rows are only deselected; they are removed through the block their cell holds.
void SAAddSceneVC::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section == 0) chooseName();
    else if (indexPath.section == 1) chooseMembers();
}

void SAAddSceneVC::chooseName() {
    auto page = NSNew<SASceneNameVC>();
    page->setName(_model->sceneName);
    auto weak = NSWeak<SAAddSceneVC>(this);
    page->setBlock([weak](const std::string& name) {
        if (auto editor = weak.lock()) editor->nameChosen(name);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// An empty name leaves the scene unchanged. Otherwise only the name row is redrawn, and the save
// title turns blue; while the button is disabled its separate grey still shows.
void SAAddSceneVC::nameChosen(const std::string& name) {
    if (name.empty()) return;
    _model->sceneName = name;
    _tableView->reloadSections({0}, UITableViewRowAnimationNone);
    if (auto button = createBtn()) button->setTitleColor(addSceneHexColor("#46B2FF"), UIControlStateNormal);
}

void SAAddSceneVC::chooseMembers() {
    // Until the scene's own members are here a selection would start from nothing.
    if (!_membersLoaded) {
        loadMembers();
        return;
    }
    auto page = NSNew<SASearchDeviceVC>();
    page->setType(1);
    page->setModel(_model);
    auto weak = NSWeak<SAAddSceneVC>(this);
    // The block carries no selection: the table is simply drawn again from _model->devices().
    page->setBlock([weak] {
        if (auto editor = weak.lock()) editor->_tableView->reloadData();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Matches by isEqual and not by pointer, so every entry equal to the given one goes, and null
// entries are passed over.
void SAAddSceneVC::removeMember(const SADeviceBaseModel::Ptr& member) {
    if (!member) return;
    auto& devices = _model->devices();
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [&](const SADeviceBaseModel::Ptr& entry) { return entry && entry->isEqual(member); }),
                  devices.end());
    _tableView->reloadData();
}

// Checks the name, sends the whole scene, and picks the message from the reply code. The device
// list replaces the stored members, which is why nothing is sent before they are loaded.
void SAAddSceneVC::saveClick() {
    if (!_membersLoaded || _finishing) return;
    auto tools = ToolBox::instance();
    const std::string& name = _model->sceneName;
    // A name that either helper reduces to nothing is refused before any request.
    if (tools->stringByReplacing(name).empty() || tools->filterBlankSpace(name).empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("home_sceneName_notNull", ""));
        return;
    }
    // The filtered name is stored in the model first, so the model and the request body hold the
    // same text.
    _model->sceneName = tools->filterBlankSpace(name);
    NSArray members;
    for (const auto& entry : _model->devices()) {
        if (!entry) continue;
        members.push_back(PlistValue::dictionary({{"deviceSn", PlistValue(entry->deviceSn)},
                                                  {"channelId", PlistValue(static_cast<long long>(entry->remoteChannel()))}}));
    }
    NSDictionary body{{"sceneName", PlistValue(_model->sceneName)}, {"devices", PlistValue(members)}};
    // Only a modification names an existing scene; a new one is sent without an id.
    if (_type == 1) body["sceneId"] = PlistValue(_model->sceneId);
    STProgressHUD::show();
    auto weak = NSWeak<SAAddSceneVC>(this);
    const bool modify = _type == 1;
    SAHomeModuleRequest::sceneWithParame(
        body, modify ? 1 : 0,
        [weak, modify](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is looked up, so the progress display goes away even if
            // the page has closed meanwhile.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            // Takes the envelope rather than accepted(), because refusals are told apart here by
            // code: 1000 finishes, 1001 and 3030 have their own texts, and anything else, an
            // unreadable reply included, gets refusalText.
            auto model = SASceneReply::envelope(reply);
            if (model && model->code() == 1000) {
                STProgressHUD::saas_showWithStatus(NSLocalizedString(modify ? "home_scene_update" : "home_add_success", ""));
                page->finish(kSavedDelay, true);
            } else if (model && model->code() == kNameRefused) {
                STProgressHUD::saas_otherShowErrorWithStatus(
                    NSString::stringWithFormat(NSLocalizedString("device_inputlimits", ""), "10"));
            } else if (model && model->code() == kSceneLimit) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("home_scene_limit", ""));
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
            }
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

// Works only on an existing scene and not once finish has begun. An accepted reply finishes with
// saved false, so no tab-change notification follows.
void SAAddSceneVC::deleteClick() {
    if (_type != 1 || _finishing) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAAddSceneVC>(this);
    SAHomeModuleRequest::sceneDeleteWithParame(
        {{"sceneId", PlistValue(_model->sceneId)}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page || !SASceneReply::accepted(reply)) return;
            STProgressHUD::saas_showWithStatus(NSLocalizedString("device_scence_delete_success", ""));
            page->finish(kDeletedDelay, false);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SAAddSceneVC::finish(double delay, bool saved) {
    // Set before the wait so that a further save or delete is turned away during the delay;
    // updateSaveState then disables the button.
    _finishing = true;
    updateSaveState();
    auto self = std::static_pointer_cast<SAAddSceneVC>(shared_from_this());  // kept until the steps ran
    // The delay is in seconds and becomes nanoseconds: 0.5 would give 500,000,000.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(delay * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [self, saved] {
        // Observers run during each post, so they have been told before the page pops. The change
        // notification goes first, and after a save a second one says "update" or "add".
        auto center = NSNotificationCenter::defaultCenter();
        center->postNotificationName(SANotificationSceneChangedComplete);
        if (saved)
            center->postNotificationName(SANotificationSceneChangeIndex,
                                         NSValueObject::withValue(self->_type == 1 ? "update" : "add"));
        if (self->refreshRequestBlock()) self->refreshRequestBlock()("");
        // The navigation controller is looked up after the delay, as the page may have left the
        // stack by then.
        if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
    });
}

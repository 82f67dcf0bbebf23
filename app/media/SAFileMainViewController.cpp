/*
 * Hosts the picture and video lists as two pages under a menu and runs the edit mode they share.
 * The navigation buttons and the delete bar belong to this page, while the selection lives in the
 * models of the lists. Commands go down to the list that selectIndex() names; each list answers
 * through two blocks, one enabling the delete button and one ending edit mode after a deletion.
 * Edit mode belongs to one tab at a time, so switching tabs ends it.
 */
#include "media/SAFileMainViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/alerts/SAAlertView.h"
#include "common/tools/SAOrientationTools.h"

namespace {

// A fresh item is wrapped around the button at each swap; the button itself is kept, and with it
// its selected state and action.
UIBarButtonItem::Ptr albumBarItem(const UIButton::Ptr& button) {
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(button);
    return item;
}

UIButton::Ptr albumTitleButton(const std::string& title, const char* colour, const char* identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString(colour), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    // Measured only after the title and font are set, since both decide the size.
    button->sizeToFit();
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-8, -8, -8, -8));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

}  // namespace

void SAFileMainViewController::init() {
    WMPageController::init();
    // The order fixes the indexes used throughout: 0 pictures, 1 videos. The page count is taken
    // from this list too.
    _titleArr = {NSLocalizedString("mine_type_image", ""), NSLocalizedString("mine_type_video", "")};
    WMMenuLook look;
    look.titleSizeNormal = 16;
    look.titleSizeSelected = 16;
    look.titleColorNormal = UIColor::blackColor();
    look.titleColorSelected = LVColor::lv_colorWithHexString("#46B2FF");
    look.menuBGColor = UIColor::whiteColor();
    look.menuViewStyle = WMMenuViewStyleLine;
    look.progressColor = LVColor::lv_colorWithHexString("#46B2FF");
    look.progressHeight = 2;
    look.progressWidth = lvAdaptedWidth(34);
    look.progressViewBottomSpace = 0;
    setMenuLook(look);
    setScrollEnable(true);
    setSelectIndex(0);
    auto self = this->self<SAFileMainViewController>();
    setDataSource(std::static_pointer_cast<WMPageControllerDataSource>(self));
    setDelegate(std::static_pointer_cast<WMPageControllerDelegate>(self));
}

// Opens the album at a given file. The base setup runs first because it turns scrolling on and
// selects tab 0, which the lines after it override. A path ending in ".mp4" opens the videos;
// anything else, an empty path included, opens the pictures.
void SAFileMainViewController::initWithLocalPath(const std::string& localPath) {
    init();
    setScrollEnable(false);
    // Has to be set before a list is created, since makeList() hands the path over just once.
    _localMediaPath = localPath;
    setSelectIndex(NSString::hasSuffix(localPath, ".mp4") ? 1 : 0);
}

void SAFileMainViewController::viewDidLoad() {
    WMPageController::viewDidLoad();
    setTitle(NSLocalizedString("mine_menu_item2", ""));
    setNavi();
    setDeviceOrientation(1);
    // deleteBtn() creates the button, and layoutDeleteBar() uses it without a null check, so this
    // order matters.
    view()->addSubview(deleteBtn());
    layoutDeleteBar();
}

void SAFileMainViewController::viewDidLayoutSubviews() {
    WMPageController::viewDidLayoutSubviews();
    // A layout pass can come before the button exists.
    if (_deleteBtn) layoutDeleteBar();
}

void SAFileMainViewController::layoutDeleteBar() {
    const CGRect bounds = view()->bounds();
    const CGFloat height = lvAdaptedWidth(44);
    // The bar sits directly above the bottom safe area. In a view 700 high with a safe area of 34
    // and a bar of 44, its top is at 622.
    _deleteBtn->setFrame(CGRectMake(0, bounds.size.height - lvTabbarSafeBottomMargin() - height, bounds.size.width, height));
    // The bar overlaps the content area, so it is raised again after each layout to stay above the
    // pages.
    view()->bringSubviewToFront(_deleteBtn);
}

const SAFileListViewController::Ptr& SAFileMainViewController::fileImageVC() {
    // Made on first use and then kept, so a tab keeps its loaded days and its mark when the user
    // comes back to it.
    if (!_fileImageVC) _fileImageVC = makeList(0);
    return _fileImageVC;
}

const SAFileListViewController::Ptr& SAFileMainViewController::fileVideoVC() {
    if (!_fileVideoVC) _fileVideoVC = makeList(1);
    return _fileVideoVC;
}

SAFileListViewController::Ptr SAFileMainViewController::makeList(NSInteger index) {
    auto list = NSNew<SAFileListViewController>();
    // The index and path are set before the list's view loads, because loading picks the folder by
    // the one and looks for the other.
    list->setCurIndex(index);
    list->setLocalMediaPath(_localMediaPath);
    // The page owns the lists and the lists own these blocks. A strong reference back to the page
    // would keep all of them alive for good.
    auto weak = NSWeak<SAFileMainViewController>(this);
    list->setFileListSelectBlock([weak](bool anySelected) {
        if (auto page = weak.lock()) page->deleteBtn()->setEnabled(anySelected);
    });
    list->setFinshEditBlock([weak] {
        if (auto page = weak.lock()) page->cancelAction();
    });
    return list;
}

SAFileListViewController::Ptr SAFileMainViewController::shownList() {
    // Depends on the current tab, so whatever must reach the list being left has to run before the
    // index changes.
    return selectIndex() == 0 ? fileImageVC() : fileVideoVC();
}

const UIButton::Ptr& SAFileMainViewController::deleteBtn() {
    if (_deleteBtn) return _deleteBtn;
    _deleteBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteBtn->setBackgroundColor(UIColor::whiteColor());
    _deleteBtn->setTitle(NSLocalizedString("msg_filter_delete_btn", ""), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateDisabled);
    LVButton::setLv_touchAreaInsets(_deleteBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    // Starts hidden and disabled: edit mode shows it, and a reported selection enables it. Being
    // visible does not mean that something is selected.
    _deleteBtn->setHidden(true);
    _deleteBtn->setEnabled(false);
    _deleteBtn->setAccessibilityIdentifier("albumDelete");
    auto weak = NSWeak<SAFileMainViewController>(this);
    _deleteBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->deleteAction();
    }, UIControlEventTouchUpInside, "deleteAction:");
    return _deleteBtn;
}

void SAFileMainViewController::setNavi() {
    auto weak = NSWeak<SAFileMainViewController>(this);
    // All four buttons are built here, although only edit and back are shown at first; the edit
    // and cancel actions merely swap them in and out.
    _editBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _editBtn->setImage(UIImage::imageNamed("file_edit_icon"), UIControlStateNormal);
    _editBtn->sizeToFit();
    LVButton::setLv_touchAreaInsets(_editBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _editBtn->setAccessibilityIdentifier("albumEdit");
    _editBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->editAction();
    }, UIControlEventTouchUpInside, "editAction:");

    _backBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _backBtn->setFrame(CGRectMake(0, 0, 44, 44));
    _backBtn->setImage(UIImage::imageNamed("back"), UIControlStateNormal);
    _backBtn->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentCenter);
    LVButton::setLv_touchAreaInsets(_backBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _backBtn->setAccessibilityIdentifier("albumBack");
    _backBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->backAction();
    }, UIControlEventTouchUpInside, "backAction:");

    _selectBtn = albumTitleButton(NSLocalizedString("msg_select_btn_all", ""), "#46B2FF", "albumSelectAll");
    // One button carries both titles, and its selected state picks which of them shows.
    _selectBtn->setTitle(NSLocalizedString("msg_select_btn_none", ""), UIControlStateSelected);
    _selectBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateSelected);
    _selectBtn->sizeToFit();
    if (isIOS11()) {
        CGRect frame = _selectBtn->frame();
        // Where isIOS11() holds, the fitted button gets 20 more points of width and a height of
        // 44: one 60 wide becomes 80 by 44.
        _selectBtn->setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width + 20, 44));
    }
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->selectAction();
    }, UIControlEventTouchUpInside, "selectAction:");

    _cancelBtn = albumTitleButton(NSLocalizedString("msg_filter_cancel_btn", ""), "#333333", "albumCancel");
    _cancelBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->cancelAction();
    }, UIControlEventTouchUpInside, "cancelAction:");

    navigationItem()->setRightBarButtonItem(albumBarItem(_editBtn));
    navigationItem()->setLeftBarButtonItem(albumBarItem(_backBtn));
}

// Shows the delete bar, puts cancel and select-all in place of edit and back, and then switches
// the visible list alone to editing.
void SAFileMainViewController::editAction() {
    deleteBtn()->setHidden(false);
    _isEdit = true;
    navigationItem()->setRightBarButtonItem(albumBarItem(_cancelBtn));
    navigationItem()->setLeftBarButtonItem(albumBarItem(_selectBtn));
    shownList()->editDataWithType(selectIndex(), true);
}

void SAFileMainViewController::selectAction() {
    // The button's own state decides between all and none, not the number of items picked one by
    // one. It is flipped first because the list is then given the new value.
    _selectBtn->setSelected(!_selectBtn->isSelected());
    navigationItem()->setLeftBarButtonItem(albumBarItem(_selectBtn));
    shownList()->selectDataWithType(selectIndex(), _selectBtn->isSelected());
}

// The common way out of edit mode: the cancel button, a finished deletion, a tap on the other tab
// and a drag of the pages all lead here.
void SAFileMainViewController::cancelAction() {
    _isEdit = false;
    deleteBtn()->setHidden(true);
    // Back to unselected, so that the next edit starts with the title for choosing all.
    if (_selectBtn) _selectBtn->setSelected(false);
    navigationItem()->setRightBarButtonItem(albumBarItem(_editBtn));
    navigationItem()->setLeftBarButtonItem(albumBarItem(_backBtn));
    // Ending the list's editing also clears its selection, and that report disables the delete
    // button.
    shownList()->editDataWithType(selectIndex(), false);
}

void SAFileMainViewController::deleteAction() {
    const int count = shownList()->getCurrentNumber();
    // With nothing selected there is no question to ask.
    if (count <= 0) return;
    auto weak = NSWeak<SAFileMainViewController>(this);
    SAAlertView::showWithTitle(NSString::stringWithFormat(NSLocalizedString("file_delete_tip", ""), long(count)), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger index) {
                                   auto page = weak.lock();
                                   // Index 1 is the second button in the list above, the
                                   // confirming one. The list is looked up when the answer comes,
                                   // and not at all if the page has gone by then.
                                   if (page && index == 1) page->shownList()->deleteData();
                               });
}

void SAFileMainViewController::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SAFileMainViewController::back() {
    // Outside a navigation stack there is nothing to pop, so the page is dismissed as a presented
    // one.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    else dismissViewControllerAnimated(true);
}

void SAFileMainViewController::setDeviceOrientation(int orientation) {
    // Only the value 3 passes true; viewDidLoad() gives 1, which passes false.
    SAOrientationTools::turnPage(*this, orientation == 3);
}

// ---- Pages ----

NSInteger SAFileMainViewController::numbersOfChildControllersInPageController(WMPageController&) {
    return NSInteger(_titleArr.size());
}

std::string SAFileMainViewController::titleAtIndex(WMPageController&, NSInteger index) {
    return index >= 0 && size_t(index) < _titleArr.size() ? _titleArr[size_t(index)] : std::string();
}

UIViewController::Ptr SAFileMainViewController::viewControllerAtIndex(WMPageController&, NSInteger index) {
    // Index 0 gives the pictures and any other index the videos, the same split as in shownList().
    return index == 0 ? fileImageVC() : fileVideoVC();
}

CGRect SAFileMainViewController::preferredFrameForMenuView(WMPageController&, WMMenuView&) {
    return CGRectMake(0, 0, view()->bounds().size.width, lvAdaptedWidth(44));
}

CGRect SAFileMainViewController::preferredFrameForContentView(WMPageController&, UIScrollView&) {
    const CGSize size = view()->bounds().size;
    const CGFloat top = lvAdaptedWidth(44);
    // The content starts below the menu and ends above the safe area: 700 high with 44 and 34
    // taken off leaves 622. The lists subtract the same two amounts when they size their tables.
    return CGRectMake(0, top, size.width, size.height - top - lvTabbarSafeBottomMargin());
}

void SAFileMainViewController::menuViewDidTapIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex) {
    // A tap on the tab already shown changes nothing and leaves edit mode on.
    if (index == currentIndex) return;
    // Runs before the base class handles the tap, while selectIndex() still names the list being
    // edited.
    if (_isEdit) cancelAction();
    WMPageController::menuViewDidTapIndex(menu, index, currentIndex);
}

void SAFileMainViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    if (_isEdit) {
        cancelAction();
        // cancelAction() reaches only the list of the current index, which may no longer be the
        // edited one once a drag has ended. Both are therefore told to stop; doing it twice to one
        // of them just clears an empty selection and reloads.
        fileImageVC()->editDataWithType(0, false);
        fileVideoVC()->editDataWithType(1, false);
    }
    // The base class gets the event in either mode.
    WMPageController::scrollViewDidEndDragging(scrollView, willDecelerate);
}

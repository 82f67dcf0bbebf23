/*
 * Shows the connection settings of one device, collects the edits and saves them through the
 * device service. Loading copies the device's values twice: into the rows that the table draws,
 * and into three strings that the edits change. The cell reports an edit here as its delegate; the
 * text is cut to the tag's limit, stored in the matching string, and the save button restyled.
 * Saving checks the strings, sends them, and changes the device model once the service has
 * accepted them. The device model has to be set before the view loads, or the fields start empty.
 */
#include "settings/SALinkSettingController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SDTextLimitTool.h"
#include "network/devicelink/SAOneSendData.h"

namespace {

UIColor::Ptr grey(CGFloat level) { return UIColor::colorWithRed(level / 255.0, level / 255.0, level / 255.0, 1); }

// The smaller side gives the same width whether the screen is upright or turned.
CGFloat shortSide() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height);
}

}  // namespace

// Tags without a field to edit, such as the serial's, fall to the default of 10, which has no
// effect while their field is disabled.
NSUInteger SALinkSettingController::limitForTag(NSInteger tag) {
    switch (tag) {
    case SALinkSetModel::kNickName: return 20;
    case SALinkSetModel::kUserName: return 10;
    case SALinkSetModel::kPassword: return 15;
    default: return 10;
    }
}

void SALinkSettingController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_connect_settings", ""));
    _dataArray.clear();
    configPage();
    // The values have to be in place before the footer is made, because the footer styles the save
    // button by whether they are all empty, and before the reload, which reads the rows.
    addPageData();
    itemTableview()->tableFooterView()->addSubview(getFooterView());
    itemTableview()->reloadData();
    view()->setBackgroundColor(grey(245));
    itemTableview()->setBackgroundColor(grey(245));
}

const UITableView::Ptr& SALinkSettingController::itemTableview() {
    if (_itemTableview) return _itemTableview;
    _itemTableview = UITableView::tableViewWithFrame(CGRectZero, UITableViewStyleGrouped);
    auto self = std::static_pointer_cast<SALinkSettingController>(shared_from_this());
    _itemTableview->setDataSource(self);
    _itemTableview->setDelegate(self);
    _itemTableview->setRowHeight(48);
    // Zero turns UIKit's height estimates off, so the strips take the exact heights the delegate
    // methods return.
    _itemTableview->setEstimatedSectionHeaderHeight(0);
    _itemTableview->setEstimatedSectionFooterHeight(0);
    _itemTableview->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // The 65 holds the footer view added later: it starts at 10 and is 55 high.
    _itemTableview->setTableFooterView(UIView::viewWithFrame(CGRectMake(0, 0, shortSide(), 65)));
    _itemTableview->registerClass<SALinkSetCell>(SALinkSetCell::reuseIdentifier);
    return _itemTableview;
}

void SALinkSettingController::configPage() {
    view()->addSubview(itemTableview());
    auto superview = view();
    mas_makeConstraints(itemTableview(), [&](MASConstraintMaker& make) {
        make.edges().equalTo(superview).insets(UIEdgeInsetsMake(0, 0, 0, 0));
    });
}

// Without a device model an empty one stands in, so the page still gets its four rows.
void SALinkSettingController::addPageData() {
    const SADeviceBaseModel empty;
    const SADeviceBaseModel& device = _deviceModel ? *_deviceModel : empty;
    _dataArray = SALinkSetModel::rowsForDevice(device);
    // These three strings are what a save sends, so they have to start equal to what the rows
    // show; otherwise saving an untouched page would change the device's settings.
    _nickName = device.deviceName.empty() ? device.deviceSn : device.deviceName;
    _accoundName = device.deviceUser();
    _pwd = device.devicePwd;
}

UIView::Ptr SALinkSettingController::getFooterView() {
    auto footer = UIView::viewWithFrame(CGRectMake(0, 10, shortSide(), 55));
    _saveBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _saveBtn->setTitle(NSLocalizedString("save", ""), UIControlStateNormal);
    _saveBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    _saveBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    // Half of the 44 height set below, which makes the ends round; clipping is needed for the
    // gradient image to follow them.
    _saveBtn->layer()->setCornerRadius(22);
    _saveBtn->setClipsToBounds(true);
    _saveBtn->setAccessibilityIdentifier("linkSettingsSave");
    // The page holds the button and the button holds this callback, so the page is captured weakly
    // to avoid a cycle.
    auto weak = NSWeak<SALinkSettingController>(this);
    _saveBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->saveAction();
    }, UIControlEventTouchUpInside, "saveAction:");
    footer->addSubview(_saveBtn);
    mas_makeConstraints(_saveBtn, [&](MASConstraintMaker& make) {
        make.left().equalTo(footer).offset(35);
        make.right().equalTo(footer).offset(-35);
        make.bottom().equalTo(footer);
        make.height().equalTo(44);
    });
    // Constraints give the button its size only at layout, and the gradient is drawn to the
    // button's bounds, so the layout is forced before the styling. On a short side of 375 the
    // button becomes 375 - 70 = 305 wide.
    footer->layoutIfNeeded();
    styleSaveButton();
    return footer;
}

// Runs at creation and again after an edit, since one keystroke can empty the last value or fill
// the first.
void SALinkSettingController::styleSaveButton() {
    if (!_saveBtn) return;
    if (allEmpty()) {
        // The image is drawn over the background colour, so it has to go for the grey to show; in
        // the other branch the new image covers the grey.
        _saveBtn->setBackgroundImage(nullptr, UIControlStateNormal);
        _saveBtn->setBackgroundColor(grey(151));
        return;
    }
    const std::vector<UIColor::Ptr> colors{UIColor::colorWithRed(0, 149 / 255.0, 1, 1),
                                           UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)};
    _saveBtn->setBackgroundImage(QZCCreatImage::creatImageFromColors(colors, 1, _saveBtn->bounds()), UIControlStateNormal);
}

UIView::Ptr SALinkSettingController::sectionStrip() {
    auto strip = NSNew<UIView>();
    strip->setBackgroundColor(grey(245));
    return strip;
}

NSInteger SALinkSettingController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return section >= 0 && size_t(section) < _dataArray.size() ? NSInteger(_dataArray[size_t(section)].size()) : 0;
}

UITableViewCell::Ptr SALinkSettingController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SALinkSetCell>(
        tableView.dequeueReusableCellWithIdentifier(SALinkSetCell::reuseIdentifier, indexPath));
    // The checks below return the cell unfilled for a position outside the rows instead of reading
    // past the vectors.
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setDelegate(std::static_pointer_cast<SALinkSettingController>(shared_from_this()));
    if (indexPath.section < 0 || size_t(indexPath.section) >= _dataArray.size()) return cell;
    const auto& rows = _dataArray[size_t(indexPath.section)];
    if (indexPath.row < 0 || size_t(indexPath.row) >= rows.size()) return cell;
    const auto& row = rows[size_t(indexPath.row)];
    // Row 2 of the second section is the password, the last row; the rule gives the same result as
    // the values set when the rows were built.
    row->hideLineView = indexPath.section == 0 || indexPath.row == 2;
    cell->setContentWithModel(row);
    return cell;
}

// Trimming happens only past the limit. A nickname of 25 units with 6 spaces at its end is trimmed
// to 19 and kept whole, while one of exactly 20 units keeps its spaces. The string is read back
// from the field after the cut, so what is saved matches what is shown.
void SALinkSettingController::tfChangedWithString(const UITextField::Ptr& textField, NSInteger tag) {
    if (!textField) return;
    const NSUInteger limit = limitForTag(tag);
    if (NSString::length(textField->text()) > limit) {
        const std::string trimmed =
            NSString::stringByTrimmingCharactersInSet(textField->text(), NSCharacterSet::whitespaceAndNewlineCharacterSet());
        textField->setText(SDTextLimitTool::prefixWithinLimit(trimmed, int64_t(limit), false, false));
    }
    switch (tag) {
    case SALinkSetModel::kPassword: _pwd = textField->text(); break;
    case SALinkSetModel::kNickName: _nickName = textField->text(); break;
    case SALinkSetModel::kUserName: _accoundName = textField->text(); break;
    default: break;
    }
    styleSaveButton();
}

void SALinkSettingController::saveAction() {
    if (allEmpty() || !_deviceModel) return;
    // Both names have to pass before anything is sent; the password is checked after them.
    if (!Replace::matchAction(_nickName) || !Replace::matchAction(_accoundName)) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSString::stringWithFormat(NSLocalizedString("device_inputlimits", ""), std::string("20")));
        return;
    }
    // The rule is for a new password: the one the device already has (set elsewhere, possibly outside it) must not
    // keep its nickname or user from being saved.
    if (!_pwd.empty() && _pwd != _deviceModel->devicePwd) {
        STProgressHUD::show();
        if (!SACommonTools::checkStrongPassword(_pwd, 8, 15, 2)) {
            STProgressHUD::saas_showWithStatus(NSLocalizedString("device_pwd_rule", ""));
            return;
        }
    }
    // The page stays alive until the answer, so a save is finished even when the user left before it.
    auto self = std::static_pointer_cast<SALinkSettingController>(shared_from_this());
    // Copies are taken because the fields can still be edited while the request runs; the model
    // then gets what was sent, not what was typed since.
    const std::string name = _nickName, user = _accoundName, password = _pwd;
    SAOneSendData::changeSeverDeviceName(name, user, password, _deviceModel->deviceSn, [self, name, user, password](bool ok) {
        if (!ok) {
            STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_modify_fail", ""));
            return;
        }
        STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_modify_success", ""));
        if (const auto& model = self->deviceModel()) {
            model->deviceName = name;
            model->setDeviceUser(user);
            // No password was sent: the service keeps the old one, and so does the model.
            if (!password.empty()) model->devicePwd = password;
        }
        if (self->refreshRequestBlock()) self->refreshRequestBlock()("0");
        auto navigation = self->navigationController();
        // If the user has already left or opened another page on top, popping would remove the
        // wrong page.
        if (navigation && navigation->topViewController() == self) navigation->popViewControllerAnimated(true);
    });
}

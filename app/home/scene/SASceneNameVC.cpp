/*
 * Lets the user settle a scene's name, typed or taken from a preset, and hands the result to the
 * block the opener set. viewDidLoad builds the controls and viewDidLayoutSubviews places them,
 * except the presets, which get fixed frames when they are built. Typing, preset taps and the
 * clear button all act on the same state: the field's text, the one marked preset, the clear
 * button's visibility and whether confirm is enabled. sureClick checks the text before it leaves
 * the page, so a refused name keeps the page open.
 */
#include "home/scene/SASceneNameVC.h"

#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/ToolBox.h"
#include "home/scene/SASceneReply.h"

namespace {

UIColor::Ptr sceneNameHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

const char* const kPresetKeys[] = {"home_scene_home",      "home_scene_yard",      "home_scene_shop",
                                   "home_scene_company",   "home_scene_Warehouse", "home_scene_community",
                                   "home_scene_kitchen",   "home_scene_school"};

}  // namespace

// The name must be set before the view loads, since it is read only here: a non-empty one fills
// the field, shows the clear button and decides whether confirm is enabled. The handlers hold the
// page weakly because the page owns the controls, and a strong capture would keep it alive in a
// cycle.
void SASceneNameVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("home_scene_name", ""));
    view()->setBackgroundColor(sceneNameHexColor("#F7F7F8"));
    // Titles keep the order of the keys; buildPresets uses the same index for a button's tag and
    // its place in the grid.
    for (const char* key : kPresetKeys) _titles.push_back(NSLocalizedString(key, ""));
    const double scale = SASceneReply::fontScale();
    auto weak = NSWeak<SASceneNameVC>(this);

    _nameField = NSAlloc<XXTextField>();
    _nameField->init();
    _nameField->setInputType(XXTextField::InputTypeMask);
    _nameField->setMaxLength(kNameLength);
    _nameField->setBackgroundColor(UIColor::whiteColor());
    _nameField->setFont(UIFont::systemFontOfSize(16));
    _nameField->setPlaceholder(NSLocalizedString("home_input_sceneName", ""));
    _nameField->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 15, 40)));
    _nameField->setLeftViewMode(UITextFieldViewModeAlways);
    _rightView = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    _clearButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _clearButton->setFrame(CGRectMake(11, 0, 40, 40));
    _clearButton->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    _clearButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->clearClick();
    }, UIControlEventTouchUpInside, "clearClick");
    _rightView->addSubview(_clearButton);
    // The clear button is hidden through its container, because the field itself is told to show
    // its right view always.
    _rightView->setHidden(true);
    _nameField->setRightView(_rightView);
    _nameField->setRightViewMode(UITextFieldViewModeAlways);
    _nameField->setTextFieldChange([weak](XXTextField&, const std::string& text) {
        if (auto page = weak.lock()) page->textChanged(text);
    });
    view()->addSubview(_nameField);

    _recommandLab = NSNew<UILabel>();
    _recommandLab->setText(NSLocalizedString("home_recommand_name", ""));
    _recommandLab->setTextColor(sceneNameHexColor("#999999"));
    _recommandLab->setFont(UIFont::systemFontOfSize(13 * scale));
    view()->addSubview(_recommandLab);

    _conView = NSNew<UIView>();
    view()->addSubview(_conView);

    _sureButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _sureButton->setTitle(NSLocalizedString("sure", ""), UIControlStateNormal);
    _sureButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _sureButton->titleLabel()->setFont(UIFont::systemFontOfSize(16 * scale));
    LVButton::lv_setBackgroundColor(_sureButton, sceneNameHexColor("#46B2FF"), UIControlStateNormal);
    LVButton::lv_setBackgroundColor(_sureButton, sceneNameHexColor("#A9D8FB"), UIControlStateDisabled);
    _sureButton->layer()->setCornerRadius(22);
    _sureButton->setClipsToBounds(true);
    _sureButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->sureClick();
    }, UIControlEventTouchUpInside, "sureClick:");
    view()->addSubview(_sureButton);

    if (!_name.empty()) {
        _nameField->setText(_name);
        _rightView->setHidden(false);
        setSureEnabled(_name);
    } else {
        _sureButton->setEnabled(false);
    }
    // Runs last because it marks the preset whose title equals the field's text, so the text must
    // already be in place.
    buildPresets();
}

void SASceneNameVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SASceneNameVC::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    const CGFloat width = view()->bounds().size.width;
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    // On a screen 375 points wide a preset row is 40 high, so the preset block takes 40 * 2 + 10 =
    // 90 points. It then ends at top + 195, and the confirm button starts at top + 235.
    const CGFloat rowHeight = std::ceil(screenWidth / 375 * 40);
    const CGFloat top = SASceneReply::barsHeight();  // the view runs under the bars
    _nameField->setFrame(CGRectMake(0, top + 10, width, 50));
    _recommandLab->setFrame(CGRectMake(15, top + 75, width - 30, 20));
    _conView->setFrame(CGRectMake(15, top + 105, width - 30, rowHeight * 2 + 10));
    _sureButton->setFrame(CGRectMake(35, top + 105 + rowHeight * 2 + 50, width - 70, 44));
}

// The 60 taken off the screen width is a 15-point margin on each side plus three 10-point gaps. At
// 375 points w is 78.75 and h is 40, so preset 5 lands in column 1 of row 1, at x 88.75 and y 50.
// The height formula repeats the one in viewDidLayoutSubviews; change both together or the rows
// stop fitting their block.
void SASceneNameVC::buildPresets() {
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    const CGFloat w = (screenWidth - 60) / 4;
    const CGFloat h = std::ceil(screenWidth / 375 * 40);
    const double scale = SASceneReply::fontScale();
    auto weak = NSWeak<SASceneNameVC>(this);
    for (size_t i = 0; i < _titles.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake((w + 10) * CGFloat(i % 4), (h + 10) * CGFloat(i / 4), w, h));
        button->setTitle(_titles[i], UIControlStateNormal);
        button->setTitleColor(sceneNameHexColor("#4A4B5B"), UIControlStateNormal);
        // A marked preset reads white on blue.
        button->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14 * scale));
        LVButton::lv_setBackgroundColor(button, sceneNameHexColor("#e6e6e9"), UIControlStateNormal);
        LVButton::lv_setBackgroundColor(button, sceneNameHexColor("#46B2FF"), UIControlStateSelected);
        button->layer()->setCornerRadius(std::ceil(screenWidth / 375 * 20));
        button->setClipsToBounds(true);
        button->setTag(NSInteger(i));
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->presetClick(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "btnClick:");
        // Coming back with a preset's name shows that preset marked. A weak _selectBtn is enough,
        // as _presets owns the button.
        if (_titles[i] == _nameField->text()) {
            button->setSelected(true);
            _selectBtn = button;
        }
        _conView->addSubview(button);
        _presets.push_back(button);
    }
}

// Text that the blank filter reduces to nothing leaves confirm disabled. The filtered copy is only
// tested; the field keeps what was typed.
void SASceneNameVC::setSureEnabled(const std::string& text) {
    _sureButton->setEnabled(!ToolBox::instance()->filterBlankSpace(text).empty());
}

// A change of the text drops the mark even if the new text spells a preset. That also lets the
// same preset be tapped again, since presetClick ignores the marked one.
void SASceneNameVC::textChanged(const std::string& text) {
    _rightView->setHidden(text.empty());
    if (auto marked = selectBtn()) marked->setSelected(false);
    _selectBtn.reset();
    setSureEnabled(text);
}

void SASceneNameVC::presetClick(const UIButton::Ptr& button) {
    if (!button || button == selectBtn()) return;
    // The old mark goes before the new one is set, so at most one preset is selected.
    if (auto marked = selectBtn()) marked->setSelected(false);
    button->setSelected(true);
    _selectBtn = button;
    _nameField->setText(button->titleForState(UIControlStateNormal));
    _rightView->setHidden(false);
    _sureButton->setEnabled(true);
}

void SASceneNameVC::clearClick() {
    _nameField->setText("");
    _rightView->setHidden(true);
    if (auto marked = selectBtn()) marked->setSelected(false);
    _selectBtn.reset();
    _sureButton->setEnabled(false);
}

void SASceneNameVC::sureClick() {
    const std::string text = _nameField->text();
    if (text.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("home_input_sceneName", ""));
        return;
    }
    // A name that breaks the rule is refused here with the length message, and neither the block
    // nor the pop is reached.
    if (!Replace::matchAction(text)) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSString::stringWithFormat(NSLocalizedString("device_inputlimits", ""), "10"));
        return;
    }
    // The local copy keeps the callable alive even if the block replaces the page's own while it
    // runs.
    auto keep = _block;
    if (keep) keep(text);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

/*
 * Builds the controls for mode, sensitivity, times and fill light, fills them from the device's
 * reply and turns them back into parameters on save. Each choice is kept as an index into its
 * list, and its button is found by a tag made of a base plus that index. build has to run first,
 * and the device information and fill-light list have to be in place before a read reply arrives.
 * Taps change just the local state; saving lays that state over the last result read, so members
 * without a control survive. A guard started on save takes the spinner down if no reply stops it.
 */
#include "settings/daynight/SADayNightSections.h"

#include <algorithm>
#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "settings/second/SASecondReply.h"

namespace {

UIColor::Ptr dayNightRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
UIColor::Ptr dayNightLineColour() { return dayNightRgb(234, 234, 237); }
UIColor::Ptr dayNightValueColour() { return dayNightRgb(57, 57, 67); }

// Same order as modes(): the button at index i takes its title from here and its value from there,
// so the two lists must change together.
const char* const kDayNightModeKeys[] = {"second_set_auto", "second_set_all_color", "second_set_all_black", "second_set_time_color"};

// "SmartLight" has no test of its own and gets the last key, as would an unknown mode.
const char* dayNightFillKey(const std::string& mode) {
    if (mode == "AutoWhite") return "second_set_auto_white_mode";
    if (mode == "AutoIR") return "second_set_auto_red_mode";
    if (mode == "AlwaysClose") return "second_set_close_mode";
    return "second_set_duble_mode";
}

// -1 stands for no choice: moveSelection then selects no button and saveParam leaves the value as
// it was read.
int dayNightIndexIn(const std::vector<std::string>& list, const PlistValue& value) {
    if (!value.isString()) return -1;
    const auto found = std::find(list.begin(), list.end(), value.stringValue());
    return found == list.end() ? -1 : int(found - list.begin());
}

// A level the device may send as a number or a numeric text; -1 for anything else or outside 0-10.
int dayNightLevelOf(const PlistValue& value) {
    double level = -1;
    if (value.isInteger() || value.isReal()) level = value.doubleValue();
    else if (value.isString()) {
        const std::string text = value.stringValue();
        // Three digits at most keep atoi far from overflow, and a sign or a decimal point is
        // refused. "10" and "007" pass as 10 and 7; "11" passes here but fails the range test
        // below.
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
        level = std::atoi(text.c_str());
    }
    // The range is tested before the cast, so a huge number is not converted to int. The last test
    // refuses fractions such as 7.5.
    if (level < 0 || level > 10 || level != int(level)) return -1;
    return int(level);
}

// Checks the form and not the range: "99" passes as an hour.
bool dayNightNumberLike(const PlistValue& value) {
    if (value.isInteger() || value.isReal()) return true;
    if (!value.isString()) return false;
    const std::string text = value.stringValue();
    return !text.empty() && text.size() < 4 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

const char* const SADayNightSections::kReadMethod = "image_get_dncut_param";
const char* const SADayNightSections::kWriteMethod = "image_set_dncut_param";

// The position is the meaning here: changeViewFrame takes index 0 as the mode with sensitivity and
// index 3 as the one with times, so reordering this list changes the layout too.
const std::vector<std::string>& SADayNightSections::modes() {
    static const std::vector<std::string> list{"auto", "alwaysDay", "alwaysNight", "timer"};
    return list;
}

const std::vector<std::string>& SADayNightSections::allFillLightModes() {
    static const std::vector<std::string> list{"AutoWhite", "AutoIR", "AlwaysClose", "SmartLight"};
    return list;
}

std::vector<std::string> SADayNightSections::fillLightModes(const NSDictionary& ability) {
    // The first three modes are offered whatever the device reports.
    std::vector<std::string> list(allFillLightModes().begin(), allFillLightModes().begin() + 3);
    const auto found = ability.find("LightModeList");
    if (found != ability.end() && found->second.isArray())
        for (const PlistValue& mode : found->second.arrayValue())
            if (mode.isString() && mode.stringValue() == "SmartLight") {
                // Stopping at the first match adds the mode once, which keeps it at index 3 as in
                // allFillLightModes. changeThirdViewUpView relies on that index.
                list.push_back("SmartLight");
                break;
            }
    return list;
}

// "7" becomes "07", while "07" and "12" stay as they are. An empty text becomes "0".
std::string SADayNightSections::changeLowTen(const std::string& text) {
    return std::atoi(text.c_str()) <= 9 && text.size() < 2 ? "0" + text : text;
}

// One 750th of the shorter side. On a screen 375 points wide it is 0.5, so du * 190 comes to 95
// points.
CGFloat SADayNightSections::unit() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 750;
}

bool SADayNightSections::isDual() const { return SASecondReply::flag(_deviceInfoDeviceDict, "bDualLightSupport"); }

// A recorder's channel counts as supported without looking at the flags; otherwise either light
// flag is enough. This decides whether the section is built, whereas showing it depends on isDual
// alone.
bool SADayNightSections::lightSupported(bool belongsToRecorder) const {
    return belongsToRecorder || isDual() || SASecondReply::flag(_deviceInfoDeviceDict, "bAlarmLightSupport");
}

// ---- Building ----

UIButton::Ptr SADayNightSections::optionButton(CGRect frame, const std::string& title, NSInteger tag, const char* image,
                                               CGFloat font) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTag(tag);
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(font));
    button->setTitleColor(dayNightRgb(94, 94, 109), UIControlStateNormal);
    button->setTitleColor(dayNightRgb(44, 158, 254), UIControlStateSelected);
    button->setBackgroundImage(UIImage::imageNamed(std::string(image) + "_n"), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed(std::string(image) + "_s"), UIControlStateSelected);
    // The button ends up in a view that this object holds, so a strong capture would form a cycle.
    auto weak = NSWeak<SADayNightSections>(this);
    button->addTarget(nullptr, [weak, tag](const std::shared_ptr<UIControl>&, UIEvent*) {
        auto sections = weak.lock();
        if (!sections) return;
        // The bases are tested from the fill lights down to the modes. They must therefore rise in
        // the order mode, level, fill, and no group may grow into the next one's tags, or a tap
        // would reach the wrong handler. Subtracting the base gives back the list index.
        if (tag >= kFillTag) sections->fillLightButtonClick(int(tag - kFillTag));
        else if (tag >= kLevelTag) sections->lightButtonClick(int(tag - kLevelTag));
        else sections->colorButtonClick(int(tag - kModeTag));
    }, UIControlEventTouchUpInside, "buttonClick:");
    return button;
}

UILabel::Ptr SADayNightSections::sectionTitle(const UIView::Ptr& section, const char* key, CGFloat y) {
    auto label = NSNew<UILabel>();
    label->setText(NSLocalizedString(key, ""));
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(dayNightValueColour());
    // Sized before the frame is set, because the frame reuses the fitted width and height. Callers
    // place their first button row from the label's bottom edge.
    label->sizeToFit();
    label->setFrame(CGRectMake(unit() * 30, y, label->frame().size.width, label->frame().size.height));
    section->addSubview(label);
    return label;
}

// Stacks the sections from top to bottom, each placed from the bottom of the one before, so the
// order of the steps matters. With withFillSection the abilities must already be stored; without
// it the caller sets the list and calls creatThirdView later.
void SADayNightSections::build(const std::shared_ptr<UIViewController>& page, bool withFillSection) {
    _page = page;
    _changArray = modes();
    if (withFillSection) _fillLightArray = fillLightModes(_imageAbilityResultDic);
    const UIView::Ptr view = page->view();
    const CGFloat du = unit(), width = view->bounds().size.width;

    _addbtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _addbtn->setFrame(CGRectMake(0, 0, 44, 44));
    _addbtn->setTag(0);
    _addbtn->setTitle(NSLocalizedString("save", ""), UIControlStateNormal);
    _addbtn->setTitleColor(dayNightRgb(51, 51, 51), UIControlStateNormal);
    _addbtn->titleLabel()->setFont(UIFont::fontWithName("PingFangSC-Regular", 15));
    auto weak = NSWeak<SADayNightSections>(this);
    _addbtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto sections = weak.lock()) sections->upPictureButtonClick();
    }, UIControlEventTouchUpInside, "upPictureButtonClick:");
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(_addbtn);
    page->navigationItem()->setRightBarButtonItem(item);

    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, width, 15));
    strip->setBackgroundColor(dayNightRgb(245, 245, 245));
    view->addSubview(strip);

    _firstBackView = UIView::viewWithFrame(CGRectMake(0, 15, width, 0));
    _firstBackView->setBackgroundColor(UIColor::whiteColor());
    view->addSubview(_firstBackView);
    auto title = sectionTitle(_firstBackView, "second_set_change_mode", du * 40);
    // What three buttons and two side margins leave is shared by two gaps. At a width of 375 with
    // du 0.5 that is (375 - 285 - 30) / 2 = 30 points.
    const CGFloat modeW = du * 190, modeH = du * 64, modeGap = (width - 3 * modeW - 2 * du * 30) / 2;
    CGFloat bottom = 0;
    for (size_t i = 0; i < _changArray.size(); ++i) {
        // Three buttons to a row: index 3 has column 0 and row 1, so the fourth mode starts a
        // second row.
        const CGFloat x = du * 30 + CGFloat(i % 3) * (modeW + modeGap);
        const CGFloat y = CGRectGetMaxY(title->frame()) + du * 30 + CGFloat(i / 3) * (du * 40 + modeH);
        auto button = optionButton(CGRectMake(x, y, modeW, modeH), NSLocalizedString(kDayNightModeKeys[i], ""),
                                   kModeTag + NSInteger(i), "second_lightAndNight_change", 15);
        button->setSelected(i == 0);
        _firstBackView->addSubview(button);
        bottom = CGRectGetMaxY(button->frame());
    }
    // The height without the time rows is kept, because changeViewFrame goes back to it when the
    // mode is not the timer.
    _firstBackViewHeight = bottom + du * 30;
    _firstBackView->setFrame(CGRectMake(0, 15, width, _firstBackViewHeight));
    // The rows start just under the buttons and reach below the height set above; they stay hidden
    // until changeViewFrame makes room for them.
    buildTimeRows(bottom + du * 6);

    _secondBackView = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(_firstBackView->frame()), width, 0));
    _secondBackView->setBackgroundColor(UIColor::whiteColor());
    auto line = UIView::viewWithFrame(CGRectMake(0, 0, width, 1));
    line->setBackgroundColor(dayNightLineColour());
    _secondBackView->addSubview(line);
    title = sectionTitle(_secondBackView, "second_set_reaction", 1 + du * 40);
    // Six buttons to a row with five gaps. At a width of 375 with du 0.5 the gap is (375 - 30 -
    // 240) / 5 = 21 points, and level 7 lands in column 1 of row 1.
    const CGFloat levelW = du * 80, levelGap = (width - 2 * du * 30 - 6 * levelW) / 5;
    for (int level = 0; level < kLevels; ++level) {
        const CGFloat x = du * 30 + CGFloat(level % 6) * (levelW + levelGap);
        const CGFloat y = CGRectGetMaxY(title->frame()) + du * 30 + CGFloat(level / 6) * (du * 30 + modeH);
        auto button = optionButton(CGRectMake(x, y, levelW, modeH), std::to_string(level), kLevelTag + level,
                                   "second_light_reaction", 15);
        button->setSelected(level == 0);
        _secondBackView->addSubview(button);
        bottom = CGRectGetMaxY(button->frame());
    }
    _secondBackView->setFrame(CGRectMake(0, CGRectGetMaxY(_firstBackView->frame()), width, bottom + du * 30));
    view->addSubview(_secondBackView);

    if (withFillSection) creatThirdView();

    // Added last and hidden. It covers the whole page, and showFailure reveals it as the ground
    // for the failure view.
    _tableView = UITableView::tableViewWithFrame(view->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(UIColor::whiteColor());
    _tableView->setHidden(true);
    view->addSubview(_tableView);
}

void SADayNightSections::buildTimeRows(CGFloat top) {
    const CGFloat du = unit(), width = _firstBackView->bounds().size.width, rowW = width - du * 30, rowH = du * 100;
    // value is a reference to the member label, so the row's label is stored where showTime,
    // pickedTime and saveParam look for it. The tap handler captures by value instead, as it
    // outlives this call.
    const auto makeRow = [&](CGFloat y, const char* key, int type, UILabel::Ptr& value) {
        auto row = UIButton::buttonWithType(UIButtonTypeCustom);
        row->setFrame(CGRectMake(du * 30, y, rowW, rowH));
        row->setHidden(true);
        auto weak = NSWeak<SADayNightSections>(this);
        row->addTarget(nullptr, [weak, type](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto sections = weak.lock()) sections->timeButtonClick(type);
        }, UIControlEventTouchUpInside, "timeButtonClick:");
        auto title = NSNew<UILabel>();
        title->setFrame(CGRectMake(0, 0, rowW / 2, rowH));
        title->setText(NSLocalizedString(key, ""));
        title->setFont(UIFont::systemFontOfSize(14));
        title->setTextColor(dayNightRgb(94, 94, 109));
        row->addSubview(title);
        auto mark = NSNew<UIImageView>();
        auto image = UIImage::imageNamed("mark_image_icon");
        mark->setImage(image);
        // A missing image counts as zero size, so the value label still gets a sensible place to
        // the left of it.
        const CGSize size = image ? image->size() : CGSizeZero;
        mark->setFrame(CGRectMake(rowW - du * 15 - size.width, (rowH - size.height) / 2, size.width, size.height));
        row->addSubview(mark);
        value = NSNew<UILabel>();
        value->setFrame(CGRectMake(mark->frame().origin.x - du * 18 - 200, 0, 200, rowH));
        value->setTextAlignment(NSTextAlignmentRight);
        value->setFont(UIFont::systemFontOfSize(14));
        // A prompt rather than a time. _startSet and _endSet tell the two apart when saving.
        value->setText(NSLocalizedString("second_set_day_selectTime", ""));
        value->setTextColor(dayNightRgb(185, 185, 195));
        row->addSubview(value);
        auto line = UIView::viewWithFrame(CGRectMake(0, rowH - 1, rowW, 1));
        line->setBackgroundColor(dayNightLineColour());
        row->addSubview(line);
        _firstBackView->addSubview(row);
        return row;
    };
    _startTimeButton = makeRow(top, "second_set_day_startTime", 0, _startTimeLabel);
    _endTimeButton = makeRow(top + rowH, "second_set_day_endTime", 1, _endTimeLabel);
    // Lies over the last row's own line but runs the full width. changeViewFrame hides it on
    // dual-light devices, where the fill-light section can follow directly with its own top line.
    _timeLine = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(_endTimeButton->frame()) - 1, width, 1));
    _timeLine->setBackgroundColor(dayNightLineColour());
    _timeLine->setTag(kTimeLineTag);
    _timeLine->setHidden(true);
    _firstBackView->addSubview(_timeLine);
}

void SADayNightSections::creatThirdView() {
    auto page = _page.lock();
    // A second call does nothing, so a fill-light list that changes after the section is built
    // does not change its buttons.
    if (!page || _thirdBackView) return;
    const CGFloat du = unit(), width = page->view()->bounds().size.width;
    _thirdBackView = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(_secondBackView->frame()), width, 0));
    _thirdBackView->setBackgroundColor(UIColor::whiteColor());
    auto line = UIView::viewWithFrame(CGRectMake(0, 0, width, 1));
    line->setBackgroundColor(dayNightLineColour());
    _thirdBackView->addSubview(line);
    auto title = sectionTitle(_thirdBackView, "second_set_fill_light", 1 + du * 40);
    // Three buttons to a row with two gaps of du * 34. At a width of 375 with du 0.5, w is (375 -
    // 30 - 34) / 3, about 103.7 points, and h keeps the 200 to 64 proportion at about 33.2.
    const CGFloat w = (width - 2 * du * 30 - 2 * du * 34) / 3, h = w * 64 / 200;
    CGFloat bottom = 0;
    for (size_t i = 0; i < _fillLightArray.size(); ++i) {
        const CGRect frame = CGRectMake(du * 30 + CGFloat(i % 3) * (w + du * 34),
                                        CGRectGetMaxY(title->frame()) + du * 30 + CGFloat(i / 3) * (h + du * 40), w, h);
        auto button = optionButton(frame, NSLocalizedString(dayNightFillKey(_fillLightArray[i]), ""), kFillTag + NSInteger(i),
                                   "second_light_fill", 14);
        button->setSelected(i == 0);
        _thirdBackView->addSubview(button);
        // Has the button's frame and is added after it, so while visible it fades the button and
        // takes its taps. changeThirdViewUpView decides which overlays show.
        auto overlay = UIButton::buttonWithType(UIButtonTypeCustom);
        overlay->setFrame(frame);
        overlay->setTag(kOverlayTag + NSInteger(i));
        overlay->setBackgroundColor(UIColor::colorWithWhite(1, 0.6));
        overlay->setHidden(true);
        auto weak = NSWeak<SADayNightSections>(this);
        overlay->addTarget(nullptr, [weak, i](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto sections = weak.lock()) sections->clickTip(int(i));
        }, UIControlEventTouchUpInside, "clickTip:");
        _thirdBackView->addSubview(overlay);
        bottom = CGRectGetMaxY(frame);
    }
    _thirdBackView->setFrame(CGRectMake(0, CGRectGetMaxY(_secondBackView->frame()), width, bottom));
    // Stays hidden until a read reply makes changeViewFrame show it for a dual-light device.
    _thirdBackView->setHidden(true);
    page->view()->addSubview(_thirdBackView);
    // The failure table stays over every section.
    if (_tableView) page->view()->bringSubviewToFront(_tableView);
}

// Looks through the direct children of the sections built so far. The cast passes over tagged
// views that are not buttons, such as the time line. Null means no such button, and the callers
// here test for it.
UIButton::Ptr SADayNightSections::buttonWithTag(NSInteger tag) const {
    for (const auto& section : {_firstBackView, _secondBackView, _thirdBackView}) {
        if (!section) continue;
        for (const auto& child : section->subviews())
            if (child->tag() == tag)
                if (auto button = std::dynamic_pointer_cast<UIButton>(child)) return button;
    }
    return nullptr;
}

// ---- Replies ----

void SADayNightSections::showTime(const UILabel::Ptr& label, const PlistValue& time, bool& isSet) {
    // A missing or malformed time leaves both the label and isSet alone, so an earlier time stays
    // and a prompt stays a prompt.
    if (!time.isDictionary() || !dayNightNumberLike(time["hour"]) || !dayNightNumberLike(time["minute"])) return;
    // An hour "8" and a minute "5" show as "08:05", the form that saveParam splits at the colon.
    label->setText(changeLowTen(time["hour"].stringValue()) + ":" + changeLowTen(time["minute"].stringValue()));
    label->setTextColor(dayNightValueColour());
    isSet = true;
}

void SADayNightSections::showFailure(int64_t errorcode) {
    _tableView->setHidden(false);
    _addbtn->setHidden(true);
    // Sections not built yet are null and are passed over. The next successful read brings the
    // first two back and leaves the third to changeViewFrame.
    for (const auto& section : {_firstBackView, _secondBackView, _thirdBackView})
        if (section) section->setHidden(true);
    // Removed first, so that repeated failures do not pile up views in the table.
    if (_failureView) _failureView->removeFromSuperview();
    // This one code picks the picture and text for an unsupported setting; other codes get the
    // general loading failure.
    const bool unsupported = errorcode == -32004;
    _failureView = EmptyStateView::emptyViewWithImage(unsupported ? "ptz_seting_fail" : "ptz_loading_fail",
                                                      NSLocalizedString(unsupported ? "set_night_change_no_set_tip"
                                                                                    : "set_night_change_fail_tip", ""),
                                                      "");
    _failureView->setVerticalOffset(-100);
    _failureView->attachTo(_tableView);
    _failureView->updateForItemCount(0);
}

// Takes the replies to both reads and writes and tells them apart by "method". The spinner and the
// guard go first, whatever the outcome.
void SADayNightSections::OCTSetDevcieCallBack(const PlistValue& answer) {
    STProgressHUD::dismiss();
    removeTimer();
    const std::string method = answer["method"].stringValue();
    // An answer that is not a dictionary is given -1, so it cannot pass for success.
    const int64_t errorcode = answer.isDictionary() ? SASecondReply::errorcode(answer) : -1;
    if (answer.isDictionary() && errorcode == 0) {
        // A successful write shows a message and leaves the controls as they are. The stored
        // result is not refreshed either; the next save lays the choices over it again.
        if (method == kWriteMethod) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("setSuccess", ""));
        if (method != kReadMethod) return;
        _tableView->setHidden(true);
        _addbtn->setHidden(false);
        _firstBackView->setHidden(false);
        _secondBackView->setHidden(false);
        // The whole result is kept, because saveParam sends back its members that have no control
        // here.
        _dataSourceDic = answer["result"].dictionaryValue();
        const int mode = dayNightIndexIn(_changArray, answer["result"]["daynightMode"]);
        // The old index is needed to clear the old button, so it is overwritten after the move. An
        // unknown mode gives -1: no button is selected and the value read is kept on save.
        moveSelection(kModeTag, _colorLastSelect, mode);
        _colorLastSelect = mode;
        const int level = dayNightLevelOf(answer["result"]["light"]);
        moveSelection(kLevelTag, _lightLastSelect, level);
        _lightLastSelect = level;
        const int fill = dayNightIndexIn(_fillLightArray, answer["result"]["LightMode"]);
        moveSelection(kFillTag, _fillLightLastSelect, fill);
        _fillLightLastSelect = fill;
        showTime(_startTimeLabel, answer["result"]["dayStart"], _startSet);
        showTime(_endTimeLabel, answer["result"]["dayEnd"], _endSet);
        // Comes after both sections were shown above, because it hides the sensitivity section
        // again unless the mode is index 0.
        changeViewFrame(_colorLastSelect);
        // Uses _fillLightLastSelect, so it has to follow the update of that index.
        changeThirdViewUpView(answer);
        return;
    }
    // A failed read replaces the whole screen, as there is nothing to edit. A failed write shows a
    // message and keeps the person's choices for another try.
    if (method == kReadMethod) showFailure(errorcode);
    else if (method == kWriteMethod) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("devset_dev_Fail", ""));
}

// A negative index means no button on that side. The old one is cleared before the new one is set,
// so the button stays selected when both are the same; a reply that repeats the current mode does
// just that.
void SADayNightSections::moveSelection(NSInteger base, int from, int to) {
    if (from >= 0)
        if (auto old = buttonWithTag(base + from)) old->setSelected(false);
    if (to >= 0)
        if (auto now = buttonWithTag(base + to)) now->setSelected(true);
}

// Shows what the mode needs and closes the gaps: sensitivity for index 0, the time rows for index
// 3. The first section is sized before the others move, since they are placed from its bottom
// edge.
void SADayNightSections::changeViewFrame(int mode) {
    const bool dual = isDual(), timer = mode == 3, light = mode == 0;
    const CGFloat width = _firstBackView->frame().size.width;
    _startTimeButton->setHidden(!timer);
    _endTimeButton->setHidden(!timer);
    _timeLine->setHidden(!timer || dual);
    _secondBackView->setHidden(!light);
    const CGFloat firstHeight = timer ? CGRectGetMaxY(_endTimeButton->frame()) : _firstBackViewHeight;
    _firstBackView->setFrame(CGRectMake(0, _firstBackView->frame().origin.y, width, firstHeight));
    // Moved even while hidden, so it is already in place when the mode goes back to index 0.
    _secondBackView->setFrame(CGRectMake(0, CGRectGetMaxY(_firstBackView->frame()), width, _secondBackView->frame().size.height));
    if (!_thirdBackView) return;
    // Depends on the dual-light flag alone, so a section built for a recorder's channel or an
    // alarm light stays hidden without it.
    _thirdBackView->setHidden(!dual);
    // The fill lights follow the sensitivity section when it shows; otherwise they move up to the
    // first section.
    const CGFloat top = light ? CGRectGetMaxY(_secondBackView->frame()) : CGRectGetMaxY(_firstBackView->frame());
    _thirdBackView->setFrame(CGRectMake(0, top, width, _thirdBackView->frame().size.height));
}

void SADayNightSections::changeThirdViewUpView(const PlistValue& answer) {
    if (!_isSupportLight || !_thirdBackView) return;
    const PlistValue& linked = answer["result"]["bLightLinked"];
    // A missing or null flag counts as not linked, and the overlays are then left as they are.
    if (!((linked.isNumber() || linked.isString()) && linked.boolValue())) return;
    for (int i = 0; i < int(_fillLightArray.size()); ++i) {
        if (auto button = buttonWithTag(kFillTag + i)) button->setSelected(i == _fillLightLastSelect);
        // While linked, "AutoWhite" at 0 and "SmartLight" at 3 are covered and the two modes
        // between them stay open. _isServer leaves them all uncovered.
        if (auto overlay = buttonWithTag(kOverlayTag + i)) overlay->setHidden(!((i == 0 || i == 3) && !_isServer));
    }
}

// ---- Taps ----

void SADayNightSections::colorButtonClick(int index) {
    // A tap on the current mode has no effect. Other taps change the screen and the index, and
    // nothing goes to the device before a save.
    if (index == _colorLastSelect || index < 0 || index >= int(_changArray.size())) return;
    moveSelection(kModeTag, _colorLastSelect, index);
    _colorLastSelect = index;
    changeViewFrame(index);
}

void SADayNightSections::lightButtonClick(int level) {
    // After an unreadable level the last index is -1, so whichever level is tapped passes this
    // test.
    if (level == _lightLastSelect || level < 0 || level >= kLevels) return;
    moveSelection(kLevelTag, _lightLastSelect, level);
    _lightLastSelect = level;
}

void SADayNightSections::fillLightButtonClick(int index) {
    if (index == _fillLightLastSelect || index < 0 || index >= int(_fillLightArray.size())) return;
    moveSelection(kFillTag, _fillLightLastSelect, index);
    _fillLightLastSelect = index;
}

void SADayNightSections::clickTip(int index) {
    // The mode already in use needs no explanation. For another one the message appears and the
    // choice stays, as the overlay keeps the tap from the button below.
    if (index == _fillLightLastSelect) return;
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("second_please_close_light_alarm", ""));
}

void SADayNightSections::timeButtonClick(int type) {
    // Remembered because the picker hands back a text alone; pickedTime reads this to choose the
    // label.
    _selectTimeType = type;
    showTimeView(type == 0 ? "second_set_startTime" : "second_set_endTime");
}

void SADayNightSections::showTimeView(const std::string& titleKey) {
    auto page = _page.lock();
    if (!page) return;
    // An alert still open is hidden before a new one takes its place.
    if (_alertView) _alertView->hide();
    _dateTimePickerView = NSNew<HcdDateTimePickerView>();
    _dateTimePickerView->initWithDatePickerMode(3, NSDate::date());
    auto weak = NSWeak<SADayNightSections>(this);
    _dateTimePickerView->setClickedOkBtn([weak](const std::string& dateTimeStr) {
        if (auto sections = weak.lock()) sections->pickedTime(dateTimeStr);
    });
    _dateTimePickerView->showHcdDateTimePicker(CGRectMake(0, 0, HcdDateTimePickerView::pickerWidth, HcdDateTimePickerView::pickerHeight));
    _alertView = NSNew<QZAlertView>();
    // The sections receive the alert's button presses through alertView. shared_from_this needs
    // this object to be held by a shared_ptr.
    _alertView->initWithCustomStyle(4, 1, NSLocalizedString(titleKey, ""), _dateTimePickerView,
                                    std::static_pointer_cast<SADayNightSections>(shared_from_this()),
                                    NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    _alertView->setTag(kTimeAlertTag);
    _alertView->show(page);
}

void SADayNightSections::alertView(QZAlertView& alertView, NSInteger buttonIndex) {
    if (alertView.tag() != kTimeAlertTag) return;
    // Posted before the picker is let go below, so this object still holds it while the observers
    // run.
    if (buttonIndex == 1) NSNotificationCenter::defaultCenter()->postNotificationName("setTimeFormat");
    // Compared first, so that a call from an earlier alert does not clear a newer one.
    if (_alertView.get() == &alertView) _alertView = nullptr;
    _dateTimePickerView = nullptr;
}

void SADayNightSections::pickedTime(const std::string& dateTimeStr) {
    const size_t blank = dateTimeStr.rfind(' ');
    // Takes five characters after the last blank, or from the start if there is none: "x 08:30:00"
    // gives "08:30". With the blank at the very end the start equals the length, which substr
    // accepts and answers with an empty text.
    const std::string time = dateTimeStr.substr(blank == std::string::npos ? 0 : blank + 1, 5);
    const UILabel::Ptr& label = _selectTimeType == 0 ? _startTimeLabel : _endTimeLabel;
    label->setText(time);
    label->setTextColor(dayNightValueColour());
    (_selectTimeType == 0 ? _startSet : _endSet) = true;
}

// ---- Save ----

NSDictionary SADayNightSections::saveParam() const {
    // Starts from a copy of the last result read and overwrites just what has a valid choice.
    // Before a successful read the copy holds no device values.
    NSDictionary param = _dataSourceDic;
    // A read value without a button goes back as it came.
    if (_colorLastSelect >= 0 && _colorLastSelect < int(_changArray.size()))
        param["daynightMode"] = PlistValue(_changArray[size_t(_colorLastSelect)]);
    if (_lightLastSelect >= 0 && _lightLastSelect < kLevels) param["light"] = PlistValue(static_cast<long long>(_lightLastSelect));
    if (_fillLightLastSelect >= 0 && _fillLightLastSelect < int(_fillLightArray.size()))
        param["LightMode"] = PlistValue(_fillLightArray[size_t(_fillLightLastSelect)]);
    const auto time = [&](const UILabel::Ptr& label, bool isSet, const char* key) {
        const std::string text = label->text();
        const size_t colon = text.find(':');
        // Without a time set, the member read from the device stays as it came, and the prompt
        // text is not parsed.
        if (!isSet || colon == std::string::npos) return;
        // "08:30" goes out as the integers 8 and 30; atoi reads decimal, so the leading zero does
        // no harm.
        param[key] = PlistValue(NSDictionary{{"hour", PlistValue(static_cast<long long>(std::atoi(text.substr(0, colon).c_str())))},
                                             {"minute", PlistValue(static_cast<long long>(std::atoi(text.substr(colon + 1).c_str())))}});
    };
    time(_startTimeLabel, _startSet, "dayStart");
    time(_endTimeLabel, _endSet, "dayEnd");
    return param;
}

void SADayNightSections::upPictureButtonClick() {
    const NSDictionary param = saveParam();
    STProgressHUD::show();
    // Started before the block runs, so that a reply arriving at once finds the guard running and
    // can stop it.
    setTimer();
    if (_saveBlock) _saveBlock(param);
}

void SADayNightSections::setTimer() {
    // Captures nothing, so it can fire without this object. It takes down the spinner and does not
    // cancel the request; a late reply is still handled.
    _guard.start([] { STProgressHUD::dismiss(); });
}

// Ends what could outlast the page: the alert, the spinner and the guard. The controls and their
// state stay as they are.
void SADayNightSections::close() {
    if (_alertView) _alertView->hide();
    _alertView = nullptr;
    _dateTimePickerView = nullptr;
    STProgressHUD::dismiss();
    removeTimer();
}

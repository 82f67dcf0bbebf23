/*
 * Offers a start and an end time in one picker, turns hours and minutes into its row indexes and
 * turns its result back into text, and brings the picker back after a refused range. Fixed texts
 * fill columns 1, 3 and 5, so the numbers sit at indexes 0, 2, 4 and 6 in make, selection and
 * startAndEnd alike; a change to the columns has to be made in all three.
 */
#include "settings/cloud/SADeviceTimePicker.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"

namespace SADeviceTimePicker {

namespace {

std::vector<std::string> timePickerNumbered(int count) {
    std::vector<std::string> rows;
    // The zero padding matters beyond looks: startAndEnd joins these texts as they are, and "7"
    // instead of "07" would leave it a digit short of six.
    for (int i = 0; i < count; ++i) rows.push_back(NSString::stringWithFormat("%02ld", long(i)));
    return rows;
}

StringPickerStyle timePickerStyle() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The shorter side keeps the fonts alike in portrait and landscape. At 375 points the scale is
    // 1, giving sizes 17 and 24.
    const CGFloat scale = std::min(screen.width, screen.height) / 375;
    StringPickerStyle style;
    style.separatorColor = UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 0.5);
    style.doneTextColor = LVColor::lv_colorWithHexString("#46B2FF");
    style.titleTextColor = LVColor::lv_colorWithHexString("#000000");
    style.titleTextFont = UIFont::systemFontOfSize(17 * scale);
    style.topCornerRadius = 14;
    style.selectRowTextFont = UIFont::systemFontOfSize(24 * scale);
    style.doneBtnTitle = NSLocalizedString("sure", "");
    style.cancelBtnTitle = NSLocalizedString("cancel", "");
    return style;
}

}  // namespace

StringPickerView::Ptr make(Done done) {
    auto picker = NSAlloc<StringPickerView>();
    picker->initWithPickerMode(StringPickerModeMulti);
    picker->setPickerStyle(timePickerStyle());
    picker->setTitle(NSLocalizedString("device_time_date", ""));
    picker->setColumns({timePickerNumbered(24), {":"}, timePickerNumbered(60), {""}, timePickerNumbered(24), {":"}, timePickerNumbered(60)});
    picker->setResultModelArrayBlock([done = std::move(done)](const std::vector<StringPickerResult>& results) {
        std::vector<std::string> values;
        for (const auto& result : results) values.push_back(result.value);
        // Calling an empty std::function throws, so a picker made without a handler skips the
        // call.
        if (done) done(values);
    });
    return picker;
}

std::vector<NSInteger> selection(int startHour, int startMinute, int endHour, int endMinute) {
    // The separator columns have one row, hence the zeros: 8:30 to 17:05 gives {8, 0, 30, 0, 17,
    // 0, 5}. The numbers are passed on without a range check.
    return {startHour, 0, startMinute, 0, endHour, 0, endMinute};
}

std::optional<std::pair<std::string, std::string>> startAndEnd(const std::vector<std::string>& values) {
    if (values.size() < 7) return std::nullopt;
    // {"08", ":", "30", "", "17", ":", "05"} gives "083000" and "170500"; the last two digits are
    // fixed.
    return std::pair{values[0] + values[2] + "00", values[4] + values[6] + "00"};
}

void refuseRange(const UIViewController::Ptr& page, const StringPickerView::Ptr& picker) {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_endDate_startDate", ""));
    // Weak references, so the wait does not keep a closed page or a dropped picker alive.
    std::weak_ptr<UIViewController> weakPage = page;
    std::weak_ptr<StringPickerView> weakPicker = picker;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(2 * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [weakPage, weakPicker] {
                       // isViewLoaded is tested before view(), because asking UIKit for the view
                       // of an unloaded page would load it.
                       auto shown = weakPage.lock();
                       auto again = weakPicker.lock();
                       // Not over another page once this one has gone.
                       if (shown && again && shown->isViewLoaded() && shown->view()->window()) again->show();
                   });
}

}  // namespace SADeviceTimePicker

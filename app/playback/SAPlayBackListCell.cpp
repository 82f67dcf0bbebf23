/*
 * Draws one row of the record list: a vertical line at the left, and a rounded white card with the
 * type icon, two texts and either a download button or a downloaded mark. The subviews are created
 * once in initWithStyle, sized in layoutSubviews and filled by loadData each time the cell is
 * given a record. A tap on the button passes the record last loaded to the handler set by the
 * owner.
 */
#include "playback/SAPlayBackListCell.h"

#include <map>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

// Maps a record type to its icon name and its localisation key. "motion" and "unknown" share one
// entry's values on purpose of display, so both rows look the same.
const std::map<std::string, std::pair<const char*, const char*>>& typeTable() {
    static const std::map<std::string, std::pair<const char*, const char*>> table = {
        {"normal", {"icon_playback_all_day", "device_allDays_record_sub"}},
        {"time", {"icon_playback_time", "timed_recording"}},
        {"motion", {"icon_playback_move", "msg_simple_name_1"}},
        {"alarm", {"icon_playback_alarm", "tvm_alarm_record"}},
        {"unknown", {"icon_playback_move", "msg_simple_name_1"}},
    };
    return table;
}

}  // namespace

std::string SAPlayBackListCell::alarmTypeStr(const std::string& type) {
    // A type outside the table, the empty string included, gets the manual recording name here and
    // the all-day icon in typeImageName; the two fallbacks have to be changed together.
    const auto found = typeTable().find(type);
    return NSLocalizedString(found == typeTable().end() ? "qzc_Manual_video" : found->second.second, "");
}

std::string SAPlayBackListCell::typeImageName(const std::string& type) {
    const auto found = typeTable().find(type);
    return found == typeTable().end() ? "icon_playback_all_day" : found->second.first;
}

void SAPlayBackListCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    const auto line = [] {
        auto view = UIView::viewWithFrame(CGRectZero);
        view->setBackgroundColor(LVColor::lv_colorWithHexString("#D8D8D8"));
        return view;
    };
    topLine = line();
    bottomLine = line();
    containerView = UIView::viewWithFrame(CGRectZero);
    containerView->setBackgroundColor(UIColor::whiteColor());
    containerView->layer()->setCornerRadius(6);
    containerView->setClipsToBounds(true);
    timeLabel = NSNew<UILabel>();
    timeLabel->setFont(UIFont::systemFontOfSize(14));
    timeLabel->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    typeLabel = NSNew<UILabel>();
    typeLabel->setFont(UIFont::systemFontOfSize(12));
    typeLabel->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    hasDownloadLabel = NSNew<UILabel>();
    hasDownloadLabel->setFont(UIFont::systemFontOfSize(12));
    hasDownloadLabel->setText(NSLocalizedString("has_download", ""));
    hasDownloadLabel->setHidden(true);
    typeImageView = NSNew<UIImageView>();
    downloadButton = UIButton::buttonWithType(UIButtonTypeCustom);
    downloadButton->setImage(UIImage::imageNamed("pb_video_download"), UIControlStateNormal);
    downloadButton->setAccessibilityIdentifier("playbackListDownload");
    // The cell owns the button and the button owns this block, so a strong pointer here would form
    // a cycle and the cell would never be freed.
    const std::weak_ptr<SAPlayBackListCell> weak = self<SAPlayBackListCell>();
    downloadButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->downloadButtonDidClicked();
    }, UIControlEventTouchUpInside);
    for (const auto& v : {topLine, bottomLine, containerView}) contentView()->addSubview(v);
    // The element type is spelled out because these are pointers to different view classes, from
    // which a plain braced list could not deduce one type.
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{typeImageView, timeLabel, typeLabel, downloadButton,
                                                                   hasDownloadLabel})
        containerView->addSubview(v);
}

void SAPlayBackListCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    const CGFloat w = bounds.size.width, h = bounds.size.height, lineX = lvAdaptedWidth(24);
    // The two halves meet at mid-height, so rows stacked without a gap show one continuous line.
    // Hiding the upper half on the first row and the lower half on the last makes the line start
    // and end at a row's middle.
    topLine->setFrame(CGRectMake(lineX, 0, 1, h / 2));
    bottomLine->setFrame(CGRectMake(lineX, h / 2, 1, h / 2));
    const CGFloat left = lvAdaptedWidth(44), inset = lvAdaptedWidth(6);
    containerView->setFrame(CGRectMake(left, inset, w - left - lvAdaptedWidth(16), h - 2 * inset));
    const CGFloat cw = containerView->bounds().size.width, ch = containerView->bounds().size.height;
    // With a card 52 high, the icon sits at y 16, the time runs from 4 to 26 and the type from 26
    // to 48.
    typeImageView->setFrame(CGRectMake(12, (ch - 20) / 2, 20, 20));
    timeLabel->setFrame(CGRectMake(42, 4, cw / 2, ch / 2 - 4));
    typeLabel->setFrame(CGRectMake(42, ch / 2, cw - 42 - 80, ch / 2 - 4));
    downloadButton->setFrame(CGRectMake(cw - 44, (ch - 32) / 2, 32, 32));
    // Shares the right side of the card with the button, which works because loadData shows just
    // one of them.
    hasDownloadLabel->setFrame(CGRectMake(cw - 90, 0, 80, ch));
}

void SAPlayBackListCell::loadData(const SANimbravaPlaybackFile_Records_Model::Ptr& record, bool isTop, bool isBottom) {
    // Kept so that a later tap reports the record this row shows now, not one from an earlier use
    // of the cell.
    model = record;
    topLine->setHidden(isTop);
    bottomLine->setHidden(isBottom);
    // A null record clears the time and falls through to the manual recording name and icon.
    timeLabel->setText(record ? record->listTimeStr : std::string());
    typeLabel->setText(alarmTypeStr(record ? record->type : std::string()));
    typeImageView->setImage(UIImage::imageNamed(typeImageName(record ? record->type : std::string())));
    const bool downloaded = record && record->hasDownload;
    // Both states are set on each load, since a reused cell still carries those of its previous
    // record.
    downloadButton->setHidden(downloaded);
    hasDownloadLabel->setHidden(!downloaded);
}

void SAPlayBackListCell::downloadButtonDidClicked() {
    if (playBackListCellHandler) playBackListCellHandler(model);
}

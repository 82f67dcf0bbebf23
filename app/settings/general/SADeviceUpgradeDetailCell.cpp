/*
 * Draws a device's current and latest version under a picture, with one of two notes saying
 * whether an upgrade is due. initWithStyle builds the views once and must run before setModel,
 * which fills in the texts and picks the note for each row shown. layoutSubviews then places
 * everything by the cell's size and the measured note texts.
 */
#include "settings/general/SADeviceUpgradeDetailCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

// A fact that is not a string, such as a number, gives an empty text, and the line then ends at
// its colon.
std::string versionText(const SADeviceSetModel& model, const char* key) {
    const PlistValue value = model.fact(key);
    return value.isString() ? value.stringValue() : std::string();
}

// "%@：%@" with the full-width colon.
std::string versionLine(const char* key, const std::string& version) {
    return NSLocalizedString(key, "") + "\uFF1A" + version;
}

UILabel::Ptr makeLabel(const UIView::Ptr& parent, const char* colour, CGFloat size) {
    auto label = NSNew<UILabel>();
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextAlignment(NSTextAlignmentCenter);
    // Zero means no limit on lines, which the measuring of wrapped notes in layoutSubviews relies
    // on.
    label->setNumberOfLines(0);
    parent->addSubview(label);
    return label;
}

}  // namespace

bool SADeviceUpgradeDetailCell::isNeedUpgrade(const SADeviceSetModel& model) {
    const PlistValue value = model.fact("isNeedUpgrade");
    // As a string only exactly "1" or "true" counts as due; "0", "TRUE" or "yes" do not. Other
    // kinds of value go by boolValue.
    return value.isString() ? value.stringValue() == "1" || value.stringValue() == "true" : value.boolValue();
}

void SADeviceUpgradeDetailCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _imgView = NSNew<UIImageView>();
    _imgView->setImage(UIImage::imageNamed("device_new_version"));
    _imgView->setContentMode(UIViewContentModeScaleAspectFit);
    contentView()->addSubview(_imgView);
    _curversionLab = makeLabel(contentView(), "#333333", 15);
    _lastVersionLab = makeLabel(contentView(), "#333333", 15);
    _tipsLab = NSNew<UIView>();
    _lastLab = NSNew<UIView>();
    for (const auto& note : {_tipsLab, _lastLab}) {
        // Half of the smallest note height, 24, so a note of one line has fully round ends.
        note->layer()->setCornerRadius(12);
        contentView()->addSubview(note);
    }
    _tipsLab->setBackgroundColor(LVColor::lv_colorWithHexString("#E8F5FF"));
    _lastLab->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    // Each text is a child of its note, so hiding the note hides the text with it.
    _versionTipsLab = makeLabel(_tipsLab, "#46B2FF", 13);
    _alnVersionLab = makeLabel(_lastLab, "#999999", 13);
    // Fixed texts, as the interface file gives them.
    _versionTipsLab->setText(NSLocalizedString("device_get_new_version", ""));
    _alnVersionLab->setText(NSLocalizedString("device_already_new_version", ""));
}

void SADeviceUpgradeDetailCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    // A null model leaves the texts and the chosen note as they were.
    if (!model) return;
    _curversionLab->setText(versionLine("device_current_version", versionText(*model, "currentVersion")));
    _lastVersionLab->setText(versionLine("device_new_version", versionText(*model, "latestVersion")));
    _imgView->setImage(UIImage::imageNamed("device_new_version"));
    const bool due = isNeedUpgrade(*model);
    // Both flags are set each time, because a reused cell may still show the other note from its
    // previous row.
    _lastLab->setHidden(due);
    _tipsLab->setHidden(!due);
    setNeedsLayout();
}

void SADeviceUpgradeDetailCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat width = std::max<CGFloat>(0, size.width - 30);
    // Keeps 156 points below the picture for the texts. A cell 300 high gives top 144: the picture
    // runs from 10 to 144, the version lines start at 154 and 184, and the note at 226. In a low
    // cell top stays at 20, leaving the picture 10 points.
    const CGFloat top = std::max<CGFloat>(20, size.height - 156);
    _imgView->setFrame(CGRectMake(15, 10, width, std::max<CGFloat>(0, top - 10)));
    _curversionLab->setFrame(CGRectMake(15, top + 10, width, 24));
    _lastVersionLab->setFrame(CGRectMake(15, top + 40, width, 24));
    // Both notes take the same place; only one of them shows.
    for (const auto& [note, label] : {std::pair{_tipsLab, _versionTipsLab}, std::pair{_lastLab, _alnVersionLab}}) {
        // The 24 is 12 points of padding on either side. In a cell 375 wide, a text 200 wide gives
        // a note of 224 starting at x 75.5; a long text stops at 345 and wraps.
        const CGFloat noteWidth = std::min(width, label->sizeThatFits(CGSizeMake(width - 24, 60)).width + 24);
        // Measured again at the final width, since that decides the number of lines: a text 32
        // high gives 38, while one of 16 gives 22 and is raised to 24.
        const CGFloat noteHeight =
            std::max<CGFloat>(24, label->sizeThatFits(CGSizeMake(noteWidth - 24, 60)).height + 6);
        note->setFrame(CGRectMake((size.width - noteWidth) / 2, top + 82, noteWidth, noteHeight));
        // The frame is in the note's own coordinates, so it starts at the padding and not at the
        // note's x.
        label->setFrame(CGRectMake(12, 0, std::max<CGFloat>(0, noteWidth - 24), noteHeight));
    }
}

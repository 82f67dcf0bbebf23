/*
 * Builds the shared pieces of the SD card pages and looks up their row items. Header and footer
 * start from the same band and differ in what they put on its white strip. The functions keep no
 * state: the caller owns what it gets and later shows the footer and enables its button itself.
 */
#include "settings/storage/SASdPageParts.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "common/cells/SAListCell.h"
#include "settings/storage/SANimbravaSdInfoCell.h"

namespace {

constexpr CGFloat kSdBandHeight = 74;

// A band of the page's width with a white strip from y 10.
UIView::Ptr sdBand(UIView::Ptr& strip) {
    auto band = NSNew<UIView>();
    band->setFrame(CGRectMake(0, 0, lvScreenWidth(), kSdBandHeight));
    strip = NSNew<UIView>();
    strip->setFrame(CGRectMake(0, 10, lvScreenWidth(), kSdBandHeight - 20));
    strip->setBackgroundColor(UIColor::whiteColor());
    band->addSubview(strip);
    return band;
}

}  // namespace

namespace SASdPageParts {

UITableView::Ptr table(CGRect bounds) {
    auto table = UITableView::tableViewWithFrame(bounds, UITableViewStylePlain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
    table->setRowHeight(48);
    table->registerClass<SAListCell>(SAListCell::reuseIdentifier);
    table->registerClass<SANimbravaSdInfoCell>(SANimbravaSdInfoCell::reuseIdentifier);
    return table;
}

UIView::Ptr header(const std::string& name) {
    UIView::Ptr strip;
    auto band = sdBand(strip);
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(18, 0, 200, strip->frame().size.height));
    label->setText(name);
    strip->addSubview(label);
    return band;
}

UIView::Ptr footer(const std::shared_ptr<NSObject>& target, const std::string& action, std::function<void()> tap,
                   std::weak_ptr<UIButton>& button) {
    UIView::Ptr strip;
    auto band = sdBand(strip);
    auto format = UIButton::buttonWithType(UIButtonTypeCustom);
    format->setFrame(strip->bounds());
    format->setTitle(NSLocalizedString("format", ""), UIControlStateNormal);
    format->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    auto font = UIFont::fontWithName("PingFangSC-Regular", 17);
    format->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(17));
    format->setAccessibilityIdentifier("sdFormatButton");
    // `tap` is called without a check, and an empty std::function throws when called, so callers
    // must pass a real one.
    format->addTarget(
        target, [tap = std::move(tap)](const std::shared_ptr<UIControl>&, UIEvent*) { tap(); },
        UIControlEventTouchUpInside, action);
    // The disabled button and the hidden band are separate switches; a page has to change both
    // before the user can format.
    format->setEnabled(false);
    strip->addSubview(format);
    // The caller gets only a weak reference. The strip holds the button, so the pointer can expire
    // once the footer is released.
    button = format;
    band->setHidden(true);
    return band;
}

SAListBaseItem::Ptr row(const char* title, const std::string& right, NSInteger accessory,
                        SAListBaseItem::ListItemHandler handler) {
    auto item = NSNew<SAListBaseItem>();
    // Only the title is looked up as a key; the right text is shown as given and must already be
    // localised.
    item->initWithTitle(NSLocalizedString(title, ""), right, std::move(handler));
    item->accessoryType = accessory;
    return item;
}

SAListBaseItem::Ptr itemAt(const std::vector<SAListSectionItem::Ptr>& sections, const NSIndexPath& indexPath) {
    // The sign is tested before the cast, because -1 as size_t would be a huge index. A section
    // may also have no row list at all, which the next check covers.
    if (indexPath.section < 0 || size_t(indexPath.section) >= sections.size()) return nullptr;
    const auto& rows = sections[size_t(indexPath.section)]->itemArr;
    if (!rows || indexPath.row < 0 || size_t(indexPath.row) >= rows->size()) return nullptr;
    return (*rows)[size_t(indexPath.row)];
}

}  // namespace SASdPageParts

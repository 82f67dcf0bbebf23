/*
 * Builds, places and fills the views of the Wi-Fi list. Each view creates its subviews in
 * initWithFrame, positions them from its current size in layoutSubviews, and takes its content
 * through a separate update call, so a reused cell gets new content without new subviews. Layout
 * and updates use those subviews unchecked, so initWithFrame must come first. The device card and
 * the current network read the page's shared view model, while a visible network gets just its own
 * entry.
 */
#include "settings/wifi/SAWIFICells.h"

#include <algorithm>
#include <cstdio>

#include "Foundation/NSBundle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "common/categories/UIColor+HBCategory.h"

namespace {

// The named font is null on a system that lacks it; the system font of the same size then takes
// its place.
UIFont::Ptr wifiCellFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// The size is 16 points on a 375 point wide screen and grows with the width: 414 gives about 17.7.
// It is read when the label is created and not adjusted later.
UIFont::Ptr wifiBoldTitle() {
    return UIFont::boldSystemFontOfSize(UIScreen::mainScreen()->bounds().size.width / 375 * 16);
}

UILabel::Ptr wifiCellLabel(UIFont::Ptr font, UIColor::Ptr colour) {
    auto l = NSNew<UILabel>();
    l->setFont(std::move(font));
    l->setTextColor(std::move(colour));
    return l;
}

// The button serves only as a picture. With interaction off, a tap on it reaches the cell and
// still selects the row.
UIButton::Ptr icon() {
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setUserInteractionEnabled(false);
    return b;
}

// Level 3 with the prefix "wifi_cur_" gives "wifi_cur_3", so an image is needed for each level
// signalLevel can return.
std::string iconFor(const char* prefix, int64_t quality) {
    return std::string(prefix) + std::to_string(SAWIFIConfigViewModel::signalLevel(quality));
}

}  // namespace

namespace SAWIFILayout {

// Comparing the ratio as two printed decimals catches all screens near 0.46. A 375 by 812 screen
// gives 0.4618, prints "0.46" and counts as 667 high, so 72 stays 72; by its real height it would
// become about 87.7. A 414 by 736 screen prints "0.56" and scales by 736 / 667.
CGFloat scaledHeight(CGFloat value) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    CGFloat height = screen.height;
    char ratio[32] = {0};
    // With a zero height the division is skipped, the text stays empty and the result is 0.
    if (screen.height > 0) std::snprintf(ratio, sizeof ratio, "%.2f", double(screen.width / screen.height));
    if (std::string(ratio) == "0.46") height = screen.width * 1.778666615486145;
    return height / 667 * value;
}

CGFloat scaledWidth(CGFloat value) { return UIScreen::mainScreen()->bounds().size.width / 375 * value; }

CGSize cellSize(CGFloat designHeight) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return CGSizeMake(std::min(screen.width, screen.height), scaledHeight(designHeight));
}

}  // namespace SAWIFILayout

using SAWIFILayout::scaledWidth;

void SAWIFINonsupportCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    contentView()->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    _largeTitleLabel = wifiCellLabel(wifiBoldTitle(), HBCategory::themeTitleColor());
    _contentLabel = wifiCellLabel(wifiCellFont(14), HBCategory::subheadTitleColor());
    contentView()->addSubview(_largeTitleLabel);
    contentView()->addSubview(_contentLabel);
}

void SAWIFINonsupportCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // A cell that has no size yet would give a negative width, hence the lower bound of 0.
    const CGFloat left = scaledWidth(15), width = std::max<CGFloat>(0, size.width - 2 * left);
    // The two lines sit around the middle with a gap of 4 points. In a 72 point high cell the
    // title runs from 12 to 34 and the text below it from 38 to 58.
    _largeTitleLabel->setFrame(CGRectMake(left, size.height / 2 - 2 - 22, width, 22));
    _contentLabel->setFrame(CGRectMake(left, size.height / 2 + 2, width, 20));
}

void SAWIFINonsupportCell::updateWithModel(std::shared_ptr<NSObject> model) {
    // The cast also fails on null, and the cell then keeps its present content.
    auto config = std::dynamic_pointer_cast<SAWIFIConfigViewModel>(model);
    if (!config) return;
    BaseCollectionCellOf::updateWithModel(model);
    _largeTitleLabel->setText(config->deviceName.empty() ? NSLocalizedString("WiFi_No_Device_Name", "") : config->deviceName);
    _contentLabel->setText(NSLocalizedString("WiFi_Not_Support_5G_WiFi", ""));
}

void SAWIFICurrentCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    contentView()->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    _largeTitleLabel = wifiCellLabel(wifiBoldTitle(), HBCategory::themeTitleColor());
    _rightButton = icon();
    contentView()->addSubview(_largeTitleLabel);
    contentView()->addSubview(_rightButton);
}

void SAWIFICurrentCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // On a 375 point screen the icon starts at 338 and ends 15 before the edge; the title is 308
    // wide and ends at 323, 15 before the icon.
    const CGFloat right = size.width - scaledWidth(15) - 22;
    _rightButton->setFrame(CGRectMake(right, (size.height - 22) / 2, 22, 22));
    _largeTitleLabel->setFrame(CGRectMake(scaledWidth(15), 0, std::max<CGFloat>(0, right - scaledWidth(30)), size.height));
}

void SAWIFICurrentCell::updateWithModel(std::shared_ptr<NSObject> model) {
    auto config = std::dynamic_pointer_cast<SAWIFIConfigViewModel>(model);
    if (!config) return;
    BaseCollectionCellOf::updateWithModel(model);
    // An empty name stands for no current network. The icon's visibility is written on every
    // update, both ways, because the cell may have shown the other state before.
    const bool named = !config->wifiName.empty();
    _largeTitleLabel->setText(named ? config->wifiName : NSLocalizedString("WiFi_No", ""));
    _iconName = iconFor("wifi_cur_", config->quality);
    _rightButton->setImage(UIImage::imageNamed(_iconName), UIControlStateNormal);
    _rightButton->setHidden(!named);
}

void SAWIFIUsableCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    contentView()->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    _largeTitleLabel = wifiCellLabel(wifiBoldTitle(), HBCategory::themeTitleColor());
    _contentLabel = wifiCellLabel(wifiCellFont(14), HBCategory::subheadTitleColor());
    _rightButton = icon();
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(HBCategory::lineColor());
    // The explicit element type turns the label, button and view pointers into one common base,
    // which a plain braced list could not deduce.
    for (const auto& part : std::vector<UIView::Ptr>{_largeTitleLabel, _contentLabel, _rightButton, _lineView})
        contentView()->addSubview(part);
}

void SAWIFIUsableCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat left = scaledWidth(15), right = size.width - left - 22;
    const CGFloat width = std::max<CGFloat>(0, right - left - scaledWidth(15));
    _largeTitleLabel->setFrame(CGRectMake(left, size.height / 2 - 2 - 22, width, 22));
    _contentLabel->setFrame(CGRectMake(left, size.height / 2 + 2, width, 20));
    _rightButton->setFrame(CGRectMake(right, (size.height - 22) / 2, 22, 22));
    // The separator starts level with the text but runs on to the right edge, in the cell's last
    // point of height.
    _lineView->setFrame(CGRectMake(left, size.height - 1, std::max<CGFloat>(0, size.width - left), 1));
}

void SAWIFIUsableCell::updateWithEntry(const PlistValue& entry) {
    // Kept before the type check, so entry() reports what was last given even when it is no
    // dictionary.
    _entry = entry;
    if (!entry.isDictionary()) return;
    _largeTitleLabel->setText(entry["name"].isString() ? entry["name"].stringValue() : std::string());
    _contentLabel->setText(NSLocalizedString("WiFi_Encrypt", ""));
    _iconName = iconFor("wifi_usable_", SAWIFIConfigViewModel::entryQuality(entry));
    _rightButton->setImage(UIImage::imageNamed(_iconName), UIControlStateNormal);
}

void SAWIFIConfigHeaderView::initWithFrame(CGRect frame) {
    UICollectionReusableView::initWithFrame(frame);
    // The page gives the header of an empty section a height of 0.01, and clipping keeps the title
    // from drawing outside it.
    setClipsToBounds(true);
    setBackgroundColor(HBCategory::listBackgroundColor());
    _titleLabel = wifiCellLabel(wifiCellFont(12), HBCategory::subheadTitleColor());
    addSubview(_titleLabel);
}

void SAWIFIConfigHeaderView::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    const CGSize size = bounds().size;
    _titleLabel->setFrame(CGRectMake(scaledWidth(15), 0, std::max<CGFloat>(0, size.width - scaledWidth(30)), size.height));
}

void SAWIFIConfigHeaderView::setTitle(const std::string& title) {
    _title = title;
    _titleLabel->setText(title);
}

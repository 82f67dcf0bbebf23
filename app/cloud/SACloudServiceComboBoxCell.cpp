/*
 * Shows a list of goods as a two-column grid of tiles, one of them marked as chosen. setDataSource
 * builds the tiles and marks the first, a tap runs buttonClick, which reports the goods to the
 * page's block and moves the mark, and layoutSubviews places the tiles. A tile's tag is what ties
 * it to its place in the list: click handling, restyling and layout all work the index out from
 * it. The two background images are drawn once per cell and shared by its tiles.
 */
#include "cloud/SACloudServiceComboBoxCell.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSAttributedString+LVAttributedString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "common/tools/SACommonTools.h"

namespace {

constexpr CGFloat kComboTileWidth = 149;
constexpr CGFloat kComboTileHeight = 104;
// Distance from the top of one row to the top of the next: the tile height of 104 plus a gap of
// 10.
constexpr CGFloat kComboLinePitch = 114;

UILabel::Ptr comboTileLabel(const UIFont::Ptr& font, const char* color) {
    auto label = NSNew<UILabel>();
    label->setFont(font);
    label->setTextColor(LVColor::lv_colorWithHexString(color));
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}

}  // namespace

// Joins the currency mark and the amount, styles the whole text in the large font, then shrinks
// the mark to 14 so that the amount stands out.
NSMutableAttributedString SACloudServiceComboBoxCell::priceText(int64_t price) {
    const std::string mark = NSLocalizedString("money_mark", "");
    NSMutableAttributedString text(mark + SACloudStorageGoodsModel::amountText(price));
    // An attributed text brings its own alignment: the labels showing it are centred.
    auto centred = std::make_shared<NSMutableParagraphStyle>();
    centred->setAlignment(NSTextAlignmentCenter);
    text.addAttribute(NSParagraphStyleAttributeName, std::shared_ptr<NSParagraphStyle>(centred), NSMakeRange(0, text.length()));
    // Named, not left to the label: a label takes the font of an attributed text's first character.
    text.addAttribute(NSFontAttributeName, cloudScaledFont(24, UIFontWeightMedium), NSMakeRange(0, text.length()));
    const NSRange range = NSString::rangeOfString(text.string(), mark);
    // Without a mark there is no range to shrink, and the amount alone is returned in the large
    // font.
    if (mark.empty() || range.length == 0) return text;
    return LVAttributedString::lv_attributeStringWithAttributedString(text, cloudScaledFont(14, UIFontWeightMedium), range);
}

std::string SACloudServiceComboBoxCell::getComboTimeWithModel(const SACloudStorageGoodsModel& model) {
    switch (model.expireType) {
    case 10: return NSLocalizedString("cloud_service_expire_type1", "");
    case 20: return NSLocalizedString("cloud_service_expire_type2", "");
    case 30: return NSLocalizedString("cloud_service_expire_type3", "");
    case 40: return NSLocalizedString("cloud_service_expire_type4", "");
    case 50: return NSLocalizedString("cloud_service_expire_type5", "");
    case 60: return NSLocalizedString("cloud_service_expire_type6", "");
    // An unknown type gives an empty period line rather than a wrong one; the tile is still built.
    default: return {};
    }
}

void SACloudServiceComboBoxCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    contentView()->setBackgroundColor(UIColor::whiteColor());
    _titleLab = NSNew<UILabel>();
    _titleLab->setText(NSLocalizedString("cloud_service_combox_title", ""));
    _titleLab->setFont(UIFont::boldSystemFontOfSize(16));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    contentView()->addSubview(_titleLab);
    _backView = NSNew<UIView>();
    _backView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(_backView);
    // Both backgrounds are drawn at the exact tile size here, so marking a tile only swaps an
    // image and draws nothing.
    const CGRect tile = CGRectMake(0, 0, lvAdaptedWidth(kComboTileWidth), lvAdaptedWidth(kComboTileHeight));
    _plainImage = SACommonTools::getGridientImageWithColors({LVColor::lv_colorWithWholeRed(255, 255, 255), LVColor::lv_colorWithWholeRed(255, 255, 255)}, tile);
    _chosenImage = SACommonTools::getGridientImageWithColors({LVColor::lv_colorWithWholeRed(244, 221, 179), LVColor::lv_colorWithWholeRed(232, 203, 163)}, tile);
}

void SACloudServiceComboBoxCell::setDataSource(std::vector<SACloudStorageGoodsModel::Ptr> dataSource) {
    // The page hands the list over at every draw of the row: only a new list puts the choice back on tile 0, else
    // a redraw would show tile 0 chosen while the bar prices the tile the user tapped.
    if (!_backView->subviews().empty() && dataSource == _dataSource) return;
    // The comparison above is between pointers, not contents: a list of newly made models with
    // equal values counts as new and resets the choice.
    _dataSource = std::move(dataSource);
    // Runs over a copy because removing a tile changes the subview list being walked.
    for (const auto& tile : std::vector<UIView::Ptr>(_backView->subviews())) tile->removeFromSuperview();
    _selectIndex = 0;
    for (size_t i = 0; i < _dataSource.size(); ++i) {
        // A null entry gets no tile but still uses up its index, so the tags of later tiles keep
        // matching the list and the grid shows a gap in that place.
        if (!_dataSource[i]) continue;
        auto tile = makeTile(NSInteger(i), *_dataSource[i]);
        _backView->addSubview(tile);
        styleTile(tile, i == 0);
    }
    setNeedsLayout();
}

UIButton::Ptr SACloudServiceComboBoxCell::makeTile(NSInteger index, const SACloudStorageGoodsModel& model) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // buttonClick and layoutSubviews subtract the same base to get the index back. The offset also
    // keeps tile 0 away from tag 0, the default tag of every view.
    button->setTag(tileTagBase + index);
    button->setAccessibilityIdentifier("cloudGoods" + std::to_string(index));
    // The cell owns its tiles and each tile keeps its handler, so the handler holds the cell
    // weakly to avoid a cycle.
    auto weak = NSWeak<SACloudServiceComboBoxCell>(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        auto cell = weak.lock();
        if (auto tapped = std::dynamic_pointer_cast<UIButton>(sender); cell && tapped) cell->buttonClick(tapped);
    }, UIControlEventTouchUpInside, "buttonClick:");
    button->layer()->setCornerRadius(8);
    button->setClipsToBounds(true);
    button->layer()->setBorderWidth(1);

    auto image = NSNew<UIImageView>();
    image->setTag(tileImageTag);
    button->addSubview(image);

    auto days = comboTileLabel(cloudScaledFont(14, UIFontWeightMedium), "#3B2905");
    days->setText(NSString::stringWithFormat(NSLocalizedString("cloud_service_days", ""), static_cast<long long>(model.storageDays)));
    auto price = comboTileLabel(cloudScaledFont(24, UIFontWeightMedium), "#CFA863");
    price->setAttributedText(priceText(model.price));
    auto period = comboTileLabel(cloudScaledFont(12, UIFontWeightRegular), "#3B2905");
    period->setText(getComboTimeWithModel(model));
    const CGFloat width = lvAdaptedWidth(kComboTileWidth);
    image->setFrame(CGRectMake(0, 0, width, lvAdaptedWidth(kComboTileHeight)));
    CGFloat top = lvAdaptedWidth(17);
    // Stacks the three lines from the top, each 8 below the measured end of the one before. With
    // heights of 17, 29 and 15 and lvAdaptedWidth taken as 1:1, the tops are 17, 42 and 79.
    for (const UILabel::Ptr& label : {days, price, period}) {
        const CGFloat height = std::ceil(label->sizeThatFits(CGSizeMake(width, 1000)).height);
        label->setFrame(CGRectMake(0, top, width, height));
        // Added after the image so the texts are drawn over it. Labels and image views take no
        // touches by default, so a tap on them still reaches the button.
        button->addSubview(label);
        top += height + lvAdaptedWidth(8);
    }
    return button;
}

void SACloudServiceComboBoxCell::styleTile(const UIView::Ptr& tile, bool chosen) {
    // buttonClick passes on the result of a tag lookup, which is null when the list has no tile at
    // that index.
    if (!tile) return;
    tile->layer()->setBorderColor(LVColor::lv_colorWithHexString(chosen ? "#E8CBA3" : "#D8D8D8")->CGColor());
    // The image view is found again by its tag, so makeTile must set the same tag or the
    // background would stay unchanged.
    if (auto image = std::dynamic_pointer_cast<UIImageView>(tile->viewWithTag(tileImageTag)))
        image->setImage(chosen ? _chosenImage : _plainImage);
}

void SACloudServiceComboBoxCell::buttonClick(const UIButton::Ptr& button) {
    if (!button) return;
    const NSInteger index = button->tag() - tileTagBase;
    // Turns away a tag that does not fall within the current list, before it is used as an index.
    if (index < 0 || size_t(index) >= _dataSource.size()) return;
    // Held: the page's callback may reload the table and hand this cell a new list.
    auto self = shared_from_this();
    auto tapped = button;
    // The page hears of the choice before the tiles change their look. The row of the index path
    // is the tile's index in the list, and the section is always 0.
    if (_serviceBoxSelectIndexBlock) _serviceBoxSelectIndexBlock(NSIndexPath::indexPathForRow(index, 0), _dataSource[size_t(index)]);
    // The old tile is unmarked before the new one is marked. When the chosen tile is tapped again
    // both are the same tile, and this order leaves it marked.
    styleTile(_backView->viewWithTag(_selectIndex + tileTagBase), false);
    styleTile(tapped, true);
    _selectIndex = index;
}

void SACloudServiceComboBoxCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    _titleLab->setFrame(CGRectMake(lvAdaptedWidth(15), lvAdaptedWidth(20),
                                   std::max<CGFloat>(0, bounds.size.width - lvAdaptedWidth(30)), lvAdaptedWidth(28)));
    const CGFloat top = CGRectGetMaxY(_titleLab->frame()) + lvAdaptedWidth(18);
    const CGFloat areaWidth = std::max<CGFloat>(0, bounds.size.width - lvAdaptedWidth(40));
    // Takes the height left under the title, less 12 at the bottom, and never goes below zero when
    // the row is too short.
    _backView->setFrame(CGRectMake(lvAdaptedWidth(20), top, areaWidth,
                                   std::max<CGFloat>(0, bounds.size.height - lvAdaptedWidth(12) - top)));
    const CGFloat width = lvAdaptedWidth(kComboTileWidth), height = lvAdaptedWidth(kComboTileHeight);
    for (const auto& tile : _backView->subviews()) {
        const NSInteger i = tile->tag() - tileTagBase;
        // Leaves alone a subview whose tag is below the tile base.
        if (i < 0) continue;
        // Even indices sit at the left edge and odd ones flush right, so the gap between the
        // columns takes up the spare width. Taking lvAdaptedWidth as 1:1, a cell 375 wide has an
        // area of 335, and index 3 lands at x 335 - 149 = 186 in the second row, y 114.
        const CGFloat x = i % 2 == 0 ? 0 : areaWidth - width;
        tile->setFrame(CGRectMake(x, lvAdaptedWidth(kComboLinePitch) * CGFloat(i / 2), width, height));
    }
}

/*
 * Draws one cloud-storage package as a gradient card with its name, start day, a waiting badge and
 * an open button. setUI builds the parts and fixes the card's size once, setItemModel changes only
 * the texts and asks for a layout, and layoutSubviews reads the sizes back from the bounds and
 * places everything. Both button actions end in the same block, which gets true for enable and
 * false for unbind. The card image comes from a cache that all cells share.
 */
#include "cloud/SACloudServiceBoxItemCell.h"
#include "cloud/SACloudUnits.h"

#include <map>
#include <utility>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "cloud/SACloudServiceBoxTopView.h"
#include "cloud/SACloudStorageModel.h"
#include "common/tools/SACommonTools.h"

namespace SACloudServiceBoxItemCellLook {

// Every card has the same gradient: made once for each card size and screen scale, not once per card.
UIImage::Ptr cardImage(CGSize size) {
    // Entries stay for the life of the process and no lock guards the map, so calls must stay on
    // one thread.
    static std::map<std::pair<std::pair<CGFloat, CGFloat>, CGFloat>, UIImage::Ptr> images;
    // A new key gets a null entry, and the reference lets the assignment below fill it in place.
    // Should the drawing give null, the next call tries again.
    auto& image = images[{{size.width, size.height}, UIScreen::mainScreen()->scale()}];
    if (!image) {
        // Takes channels from 0 to 255. They are CGFloat, so 244 / 255 gives about 0.957 and not
        // 0.
        auto rgb = [](CGFloat r, CGFloat g, CGFloat b) { return UIColor::colorWithRed(r / 255, g / 255, b / 255, 1); };
        image = SACommonTools::getGridientImageWithColors({rgb(244, 221, 179), rgb(234, 186, 110)},
                                                          CGRectMake(0, 0, size.width, size.height));
    }
    return image;
}

UIButton::Ptr cardButton(const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    // Only the size matters here, as layoutSubviews reads it back and sets the position. The
    // radius of 9 is half the height of 18, for round ends.
    button->setFrame(CGRectMake(0, 0, lvAdaptedWidth(46), lvAdaptedWidth(18)));
    button->layer()->setCornerRadius(lvAdaptedWidth(9));
    button->setClipsToBounds(true);
    button->setBackgroundColor(LVColor::lv_colorWithHexString("#44310B"));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString("#ffffff"), UIControlStateNormal);
    button->titleLabel()->setFont(cloudScaledFont(12));
    return button;
}

}  // namespace SACloudServiceBoxItemCellLook

void SACloudServiceBoxItemCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    setUI();
}

void SACloudServiceBoxItemCell::setUI() {
    namespace Look = SACloudServiceBoxItemCellLook;
    const CGSize card = CGSizeMake(lvAdaptedWidth(343), lvAdaptedWidth(100));
    _cardView = UIImageView::imageViewWithImage(Look::cardImage(card));
    _cardView->setFrame(CGRectMake(0, 0, card.width, card.height));
    _cardView->layer()->setCornerRadius(lvAdaptedWidth(12));
    _cardView->setClipsToBounds(true);
    // An image view ignores touches by default, and without this the button inside the card would
    // get no taps.
    _cardView->setUserInteractionEnabled(true);
    contentView()->addSubview(_cardView);

    const UIColor::Ptr gold = SACloudServiceBoxTopView::darkGold();
    _titleLab = SACloudServiceBoxTopView::makeLabel(cloudScaledFont(16, UIFontWeightBold), gold);
    _dateLab = SACloudServiceBoxTopView::makeLabel(cloudScaledFont(13), gold);
    _stateLab = SACloudServiceBoxTopView::makeBadge(NSLocalizedString("cloud_service_wait", ""));
    _cardView->addSubview(_titleLab);
    _cardView->addSubview(_dateLab);
    _cardView->addSubview(_stateLab);

    // The cell owns the buttons and they keep these blocks, so a strong capture would keep the
    // cell alive for good.
    std::weak_ptr<SACloudServiceBoxItemCell> weak = self<SACloudServiceBoxItemCell>();
    _enableBtn = Look::cardButton(NSLocalizedString("cloud_service_open", ""));
    _enableBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->enableAction();
    }, UIControlEventTouchUpInside);
    _cardView->addSubview(_enableBtn);
    // Built as designed but never placed: no unbind is offered from a card.
    _unbindBtn = Look::cardButton(NSLocalizedString("cloud_service_unbind", ""));
    _unbindBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->unbindAction();
    }, UIControlEventTouchUpInside);
}

// A null model clears the name and the day, so a reused card doesn't show the previous package.
// The date label still keeps the fixed words of its format.
void SACloudServiceBoxItemCell::setItemModel(std::shared_ptr<SACloudStorageModel> itemModel) {
    _itemModel = std::move(itemModel);
    const std::string name = _itemModel ? _itemModel->storageName : std::string();
    const std::string start = _itemModel ? SACloudServiceBoxTopView::dayText(_itemModel->planEnableTime) : std::string();
    _titleLab->setText(name);
    _dateLab->setText(NSString::stringWithFormat(NSLocalizedString("cloud_service_startdate", ""), start));
    setNeedsLayout();
}

void SACloudServiceBoxItemCell::enableAction() {
    // Held for the call: the block may reload the table that holds this cell.
    auto keep = shared_from_this();
    if (_serviceBoxItemBlock) _serviceBoxItemBlock(true);
}

void SACloudServiceBoxItemCell::unbindAction() {
    // Held for the same reason as in enableAction: the block may release the last other reference
    // to this cell.
    auto keep = shared_from_this();
    if (_serviceBoxItemBlock) _serviceBoxItemBlock(false);
}

void SACloudServiceBoxItemCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    constexpr CGFloat kUnbounded = 1e6;
    const CGRect content = contentView()->bounds();
    const CGSize card = _cardView->bounds().size;
    // The card is centred across the row and sits at its bottom, so spare height becomes the gap
    // above it. At a scale of 1, a row 375 wide and 112 high leaves 16 on each side and 12 above.
    _cardView->setFrame(CGRectMake((content.size.width - card.width) / 2, CGRectGetMaxY(content) - card.height,
                                   card.width, card.height));
    const CGFloat inset = lvAdaptedWidth(19);
    const CGSize badge = _stateLab->bounds().size;
    const CGSize button = _enableBtn->bounds().size;
    // The width left beside the badge, less a gap of 8. At a scale of 1 with a badge 50 wide: 343
    // - 38 - 50 - 8 = 247. The lower bound of 0 keeps a very wide badge from giving the labels a
    // negative width.
    const CGFloat room = std::max<CGFloat>(0, card.width - 2 * inset - badge.width - lvAdaptedWidth(8));
    const CGSize title = _titleLab->sizeThatFits(CGSizeMake(kUnbounded, kUnbounded));
    // A short name keeps its natural width and a long one is cut to the room, so it can't run
    // under the badge.
    _titleLab->setFrame(CGRectMake(inset, inset, std::min(title.width, room), title.height));
    const CGSize date = _dateLab->sizeThatFits(CGSizeMake(kUnbounded, kUnbounded));
    // Placed up from the card's bottom edge by the same inset the title has from the top.
    _dateLab->setFrame(CGRectMake(inset, card.height - inset - date.height, std::min(date.width, room), date.height));
    // Badge and button are centred on the title and the date, so both labels need their frames
    // before this point.
    _stateLab->setFrame(CGRectMake(card.width - inset - badge.width, CGRectGetMidY(_titleLab->frame()) - badge.height / 2,
                                   badge.width, badge.height));
    _enableBtn->setFrame(CGRectMake(card.width - inset - button.width,
                                    CGRectGetMidY(_dateLab->frame()) - button.height / 2, button.width, button.height));
}

/*
 * Builds collection view cells that each show a single button, used only as a picture or a label.
 * A cell's initWithFrame runs the base, fetches its button from a getter that makes it on first
 * use, and has placeButton pin it to the content view. Text cells get their title later, from
 * updateWithModel through updateWithTitle.
 */
#include "alarm/regions/SADrawAreaCells.h"

#include "Foundation/NSValueObject.h"
#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "common/categories/UIView+Extension.h"

namespace {
// Named, since sources compile sixteen to a file.
namespace drawcells {

// The button fills the content view and takes no touches: the tap selects the collection view item.
void placeButton(UICollectionViewCell& cell, const HBButton::Ptr& button) {
    button->setUserInteractionEnabled(false);
    auto content = cell.contentView();
    // Has to come before the constraints, which need both views in one hierarchy.
    content->addSubview(button);
    mas_makeConstraints(button, [&](MASConstraintMaker& make) { make.edges().equalTo(content); });
}

// The handler is empty because placeButton turns the button's touches off.
HBButton::Ptr imageButton(const std::string& imageName) {
    return UIButtonHBExtension::hb_buttonSystemButtonImageNamed(imageName, [](const HBButton::Ptr&) {});
}

// Starts with no size and no title: the constraints set the first and updateWithTitle the second.
HBButton::Ptr textButton(CGFloat fontSize) {
    return UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
        CGRectZero, "", UIFont::fontWithName("PingFangSC-Regular", fontSize), UIColor::clearColor(),
        UIColor::whiteColor(), [](const HBButton::Ptr&) {});
}

UIColor::Ptr selectedBlue() { return UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1.0, 1.0); }

}  // namespace drawcells
}  // namespace

void SADrawAreaLessCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    drawcells::placeButton(*this, lessButton());
}

// Made on first use and then kept, so later callers get the same button that initWithFrame placed.
const HBButton::Ptr& SADrawAreaLessCell::lessButton() {
    if (!_lessButton) _lessButton = drawcells::imageButton("draw_less");
    return _lessButton;
}

void SADrawAreaAddCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    drawcells::placeButton(*this, addButton());
}

const HBButton::Ptr& SADrawAreaAddCell::addButton() {
    if (!_addButton) _addButton = drawcells::imageButton("draw_add");
    return _addButton;
}

void SADrawAreaManageCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    drawcells::placeButton(*this, countButton());
}

const HBButton::Ptr& SADrawAreaManageCell::countButton() {
    if (!_countButton) _countButton = drawcells::textButton(17);
    return _countButton;
}

// Turns the model into text first, so both update methods end in the same title call.
void SADrawAreaManageCell::updateWithModel(std::shared_ptr<NSObject> model) {
    updateWithTitle(NSValueObject::textOf(model));
}

void SADrawAreaManageCell::updateWithTitle(const std::string& title) {
    countButton()->setTitle(title, UIControlStateNormal);
}

// One colour goes to both the outline and the title, so they change together: blue when selected,
// white otherwise.
void SADrawAreaManageCell::setIsSelected(bool selected) {
    _isSelected = selected;
    const auto& button = countButton();
    button->layer()->setMasksToBounds(true);
    auto color = selected ? drawcells::selectedBlue() : UIColor::whiteColor();
    UIViewExtension::rounded(button, 18, 2, color);
    button->setTitleColor(color, UIControlStateNormal);
}

void SADrawAreaGroupCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    drawcells::placeButton(*this, addButton());
    // Set once here, as the title updates below leave the outline alone.
    UIViewExtension::rounded(addButton(), 8, 2, UIColor::whiteColor());
}

const HBButton::Ptr& SADrawAreaGroupCell::addButton() {
    if (!_addButton) _addButton = drawcells::textButton(16);
    return _addButton;
}

// Takes the same path as the manage cell: model to text, then text to the button's title.
void SADrawAreaGroupCell::updateWithModel(std::shared_ptr<NSObject> model) {
    updateWithTitle(NSValueObject::textOf(model));
}

void SADrawAreaGroupCell::updateWithTitle(const std::string& title) {
    addButton()->setTitle(title, UIControlStateNormal);
}

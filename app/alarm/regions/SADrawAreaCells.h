#pragma once
// The strip cells of the cloud drawing pages: remove, add, the numbered shape button and the labelled
// "new area" / "new line" button. Each holds one button filling its content view with user interaction off, so a
// tap selects the collection view item and reaches the page's selection handler.

#include <memory>
#include <string>

#include "common/categories/UIButton+HBExtension.h"
#include "common/cells/BaseCollectionCell.h"

class SADrawAreaLessCell : public BaseCollectionCellOf<SADrawAreaLessCell> {
public:
    using Ptr = std::shared_ptr<SADrawAreaLessCell>;
    void initWithFrame(CGRect frame) override;
    // Image "draw_less"; made on first access and kept.
    const HBButton::Ptr& lessButton();

private:
    HBButton::Ptr _lessButton;
};

class SADrawAreaAddCell : public BaseCollectionCellOf<SADrawAreaAddCell> {
public:
    using Ptr = std::shared_ptr<SADrawAreaAddCell>;
    void initWithFrame(CGRect frame) override;
    // Image "draw_add"; made on first access and kept.
    const HBButton::Ptr& addButton();

private:
    HBButton::Ptr _addButton;
};

// The shape's 1-based position as a white title; a circle of radius 18 (at 36 x 36), blue when selected.
class SADrawAreaManageCell : public BaseCollectionCellOf<SADrawAreaManageCell> {
public:
    using Ptr = std::shared_ptr<SADrawAreaManageCell>;
    void initWithFrame(CGRect frame) override;
    // A text (NSValueObject): the button's normal title. The model is not kept.
    void updateWithModel(std::shared_ptr<NSObject> model) override;
    // The title itself, for C++ callers.
    void updateWithTitle(const std::string& title);
    const HBButton::Ptr& countButton();
    bool isSelected() const { return _isSelected; }
    void setIsSelected(bool selected);

private:
    HBButton::Ptr _countButton;
    bool _isSelected = false;
};

// A labelled 88 x 30 button: white 16-pt title inside a white 2-pt border with corners of radius 8.
class SADrawAreaGroupCell : public BaseCollectionCellOf<SADrawAreaGroupCell> {
public:
    using Ptr = std::shared_ptr<SADrawAreaGroupCell>;
    static CGSize cellSize() { return {88, 30}; }
    void initWithFrame(CGRect frame) override;
    void updateWithModel(std::shared_ptr<NSObject> model) override;
    void updateWithTitle(const std::string& title);
    const HBButton::Ptr& addButton();

private:
    HBButton::Ptr _addButton;
};

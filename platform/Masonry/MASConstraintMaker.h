#pragma once
// The builder's entry points, as the platform's package gives them on views:
//   mas_makeConstraints(view, [&](MASConstraintMaker& make) {
//       make.left().equalTo(superview).offset(15);
//       make.top().equalTo(mas_bottom(header)).offset(8);
//       make.width().equalTo(100);
//       make.edges().equalTo(superview).insets(UIEdgeInsetsMake(0, 10, 0, 10));
//   });
// Making turns off the view's translatesAutoresizingMaskIntoConstraints and installs each statement
// on the nearest common ancestor of its items. Updating changes the constant of an installed
// constraint like a new one (same attributes, items, relation, multiplier and priority) instead of
// adding it; remaking uninstalls everything made for the view before.

#include <functional>
#include <memory>
#include <vector>

#include "Masonry/MASConstraint.h"

class MASConstraintMaker {
public:
    explicit MASConstraintMaker(const std::shared_ptr<UIView>& view);
    MASConstraintMaker(const MASConstraintMaker&) = delete;
    MASConstraintMaker& operator=(const MASConstraintMaker&) = delete;

    MASConstraint& left() { return add({NSLayoutAttributeLeft}); }
    MASConstraint& right() { return add({NSLayoutAttributeRight}); }
    MASConstraint& top() { return add({NSLayoutAttributeTop}); }
    MASConstraint& bottom() { return add({NSLayoutAttributeBottom}); }
    MASConstraint& leading() { return add({NSLayoutAttributeLeading}); }
    MASConstraint& trailing() { return add({NSLayoutAttributeTrailing}); }
    MASConstraint& width() { return add({NSLayoutAttributeWidth}); }
    MASConstraint& height() { return add({NSLayoutAttributeHeight}); }
    MASConstraint& centerX() { return add({NSLayoutAttributeCenterX}); }
    MASConstraint& centerY() { return add({NSLayoutAttributeCenterY}); }
    MASConstraint& baseline() { return add({NSLayoutAttributeLastBaseline}); }
    MASConstraint& edges() {
        return add({NSLayoutAttributeTop, NSLayoutAttributeLeft, NSLayoutAttributeBottom, NSLayoutAttributeRight});
    }
    MASConstraint& size() { return add({NSLayoutAttributeWidth, NSLayoutAttributeHeight}); }
    MASConstraint& center() { return add({NSLayoutAttributeCenterX, NSLayoutAttributeCenterY}); }

    bool updateExisting() const { return _updateExisting; }
    void setUpdateExisting(bool value) { _updateExisting = value; }
    bool removeExisting() const { return _removeExisting; }
    void setRemoveExisting(bool value) { _removeExisting = value; }

    // Installs the statements made so far; answers them.
    std::vector<MASConstraint::Ptr> install();

private:
    MASConstraint& add(std::initializer_list<NSLayoutAttribute> attributes);
    std::weak_ptr<UIView> _view;
    std::vector<MASConstraint::Ptr> _statements;
    bool _updateExisting = false;
    bool _removeExisting = false;
};

using MASConstraintBlock = std::function<void(MASConstraintMaker& make)>;

std::vector<MASConstraint::Ptr> mas_makeConstraints(const std::shared_ptr<UIView>& view, const MASConstraintBlock& block);
std::vector<MASConstraint::Ptr> mas_updateConstraints(const std::shared_ptr<UIView>& view,
                                                      const MASConstraintBlock& block);
std::vector<MASConstraint::Ptr> mas_remakeConstraints(const std::shared_ptr<UIView>& view,
                                                      const MASConstraintBlock& block);
// The statements installed for the view by the three above, still installed.
std::vector<MASConstraint::Ptr> mas_installedConstraints(const std::shared_ptr<UIView>& view);

// A view's attributes, for equalTo.
MASViewAttribute mas_left(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_right(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_top(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_bottom(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_leading(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_trailing(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_width(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_height(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_centerX(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_centerY(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_baseline(const std::shared_ptr<UIView>& view);
// The safe area's attributes.
MASViewAttribute mas_safeAreaLayoutGuideTop(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_safeAreaLayoutGuideBottom(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_safeAreaLayoutGuideLeft(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_safeAreaLayoutGuideRight(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_safeAreaLayoutGuideLeading(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_safeAreaLayoutGuideTrailing(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_safeAreaLayoutGuideCenterX(const std::shared_ptr<UIView>& view);
MASViewAttribute mas_safeAreaLayoutGuideCenterY(const std::shared_ptr<UIView>& view);

/*
 * Collects the statements a block makes for one view, then installs them in the order they were
 * made. The make, update and remake functions all go through run and differ only in the two flags
 * it hands to the maker. The maker is a local of run, so what outlasts the call are the returned
 * statements and whatever installing them left on the view. The mas_ attribute functions below
 * build the weak item and attribute pairs that equalTo and its siblings take.
 */
#include "Masonry/MASConstraintMaker.h"

#include <utility>

#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIView.h"

MASConstraintMaker::MASConstraintMaker(const std::shared_ptr<UIView>& view) : _view(view) {}

// The first attribute starts the statement and the rest join it, so edges() gives one statement
// with four attributes, not four statements. The list must hold at least one attribute, because
// the first is read without a check.
MASConstraint& MASConstraintMaker::add(std::initializer_list<NSLayoutAttribute> attributes) {
    auto statement = NSAlloc<MASConstraint>();
    auto it = attributes.begin();
    statement->initWithView(_view.lock(), *it);
    for (++it; it != attributes.end(); ++it) statement->attribute(*it);
    // The maker shares ownership, so the returned reference stays valid while more statements are
    // added: growing the vector moves pointers, not statements.
    _statements.push_back(statement);
    return *statement;
}

// If the view is gone the answer is empty and the statements stay in the maker.
std::vector<MASConstraint::Ptr> MASConstraintMaker::install() {
    auto view = _view.lock();
    if (!view) return {};
    // Old statements go first; done after the loop below, this would take the new ones away too.
    // It walks a copy, so uninstall may change the view's own list during the iteration.
    if (_removeExisting)
        for (auto& statement : std::vector<MASConstraint::Ptr>(MASConstraint::installedOn(*view))) statement->uninstall();
    for (auto& statement : _statements) {
        // The mode is copied at install time, so it may be set before or after the statements are
        // built.
        statement->_updateExisting = _updateExisting;
        statement->install();
    }
    // Empties the maker, so a second install() answers only statements made since and does not
    // install these again.
    return std::exchange(_statements, {});
}

namespace {
// A null view or an empty function changes nothing and answers an empty list. Otherwise the
// autoresizing translation is turned off even if the block adds no statement.
std::vector<MASConstraint::Ptr> run(const std::shared_ptr<UIView>& view, const MASConstraintBlock& block, bool update,
                                    bool remove) {
    if (!view || !block) return {};
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    MASConstraintMaker make(view);
    make.setUpdateExisting(update);
    make.setRemoveExisting(remove);
    // The block only builds statements here; in a remake the old ones are still installed while it
    // runs.
    block(make);
    return make.install();
}

MASViewAttribute attributeOf(const std::shared_ptr<UIView>& view, NSLayoutAttribute attribute) {
    return {view, attribute};
}
// A null view must be caught because the guide is read from it; the result then has no item and
// NSLayoutAttributeNotAnAttribute, while attributeOf keeps the attribute asked for. The guide is
// held weakly, so the result does not keep it alive.
MASViewAttribute safeAttributeOf(const std::shared_ptr<UIView>& view, NSLayoutAttribute attribute) {
    if (!view) return {};
    return {view->safeAreaLayoutGuide(), attribute};
}
}  // namespace

std::vector<MASConstraint::Ptr> mas_makeConstraints(const std::shared_ptr<UIView>& view, const MASConstraintBlock& block) {
    return run(view, block, false, false);
}
std::vector<MASConstraint::Ptr> mas_updateConstraints(const std::shared_ptr<UIView>& view,
                                                      const MASConstraintBlock& block) {
    return run(view, block, true, false);
}
// A block that adds nothing still uninstalls the earlier statements, which makes it a way to clear
// the view.
std::vector<MASConstraint::Ptr> mas_remakeConstraints(const std::shared_ptr<UIView>& view,
                                                      const MASConstraintBlock& block) {
    return run(view, block, false, true);
}
// Answers a copy of the list, so later installs do not show up in it.
std::vector<MASConstraint::Ptr> mas_installedConstraints(const std::shared_ptr<UIView>& view) {
    return view ? MASConstraint::installedOn(*view) : std::vector<MASConstraint::Ptr>{};
}

MASViewAttribute mas_left(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeLeft); }
MASViewAttribute mas_right(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeRight); }
MASViewAttribute mas_top(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeTop); }
MASViewAttribute mas_bottom(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeBottom); }
MASViewAttribute mas_leading(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeLeading); }
MASViewAttribute mas_trailing(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeTrailing); }
MASViewAttribute mas_width(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeWidth); }
MASViewAttribute mas_height(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeHeight); }
MASViewAttribute mas_centerX(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeCenterX); }
MASViewAttribute mas_centerY(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeCenterY); }
MASViewAttribute mas_baseline(const std::shared_ptr<UIView>& v) { return attributeOf(v, NSLayoutAttributeLastBaseline); }
MASViewAttribute mas_safeAreaLayoutGuideTop(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeTop);
}
MASViewAttribute mas_safeAreaLayoutGuideBottom(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeBottom);
}
MASViewAttribute mas_safeAreaLayoutGuideLeft(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeLeft);
}
MASViewAttribute mas_safeAreaLayoutGuideRight(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeRight);
}
MASViewAttribute mas_safeAreaLayoutGuideLeading(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeLeading);
}
MASViewAttribute mas_safeAreaLayoutGuideTrailing(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeTrailing);
}
MASViewAttribute mas_safeAreaLayoutGuideCenterX(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeCenterX);
}
MASViewAttribute mas_safeAreaLayoutGuideCenterY(const std::shared_ptr<UIView>& v) {
    return safeAttributeOf(v, NSLayoutAttributeCenterY);
}

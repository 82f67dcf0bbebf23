/*
 * Turns a chained statement into layout constraints: attributes first, then a relation with its
 * constants, multiplier, priority and key, then install. Each attribute is a part with its own
 * constant and second item, while relation, multiplier, priority and key are shared by the parts.
 * install makes a constraint per part, or adopts a similar one when updating, and keeps it in the
 * part's made field. Constants, priority and key set afterwards go straight to those live
 * constraints. The view holds a list of its installed statements, which updating searches and
 * uninstall removes from.
 */
#include "Masonry/MASConstraint.h"

#include <algorithm>

#include "Foundation/NSLog.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIView.h"

namespace {
const char* const kInstalledKey = "MASInstalledConstraints";
using Installed = std::vector<MASConstraint::Ptr>;

// Width and height can equal a plain number; other attributes need a second item to be measured
// from.
bool isLength(NSLayoutAttribute attribute) {
    return attribute == NSLayoutAttributeWidth || attribute == NSLayoutAttributeHeight;
}
}  // namespace

std::vector<MASConstraint::Ptr>& MASConstraint::installedOn(UIView& view) {
    if (auto* list = view.associatedValueAs<Installed>(kInstalledKey)) return *list;
    view.setAssociatedValue(kInstalledKey, Installed{});
    // Fetched again after storing, so the caller gets a reference to the list the view holds and
    // can change it in place.
    return *view.associatedValueAs<Installed>(kInstalledKey);
}

void MASConstraint::initWithView(const std::shared_ptr<UIView>& view, NSLayoutAttribute attribute) {
    _view = view;
    _parts.push_back({attribute, {}, NSLayoutAttributeNotAnAttribute, false, 0, nullptr});
}

MASConstraint& MASConstraint::attribute(NSLayoutAttribute attribute) {
    // A relation is written into the parts that exist when it is called, so a part added
    // afterwards would have no second item or constant of its own.
    if (_hasRelation) {
        NSLogMessage("MASConstraint: attributes come before the relation; ignored");
        return *this;
    }
    _parts.push_back({attribute, {}, NSLayoutAttributeNotAnAttribute, false, 0, nullptr});
    return *this;
}

// With no attribute given, each part relates to the same attribute of the item: left and top
// against a view become left to left and top to top. A given attribute applies to all parts, as
// when top relates to another view's bottom.
void MASConstraint::relateToItem(NSLayoutRelation relation, const std::shared_ptr<NSObject>& item,
                                 NSLayoutAttribute attributeOrNone) {
    _relation = relation;
    _hasRelation = true;
    for (auto& part : _parts) {
        // Set even when the item is null, for example when an attribute's view is gone, so that
        // makeLayoutConstraint refuses the part instead of building it without a second item.
        part.hasSecond = true;
        part.toSuperview = false;
        part.secondItem = item;
        part.secondAttribute = attributeOrNone == NSLayoutAttributeNotAnAttribute ? part.attribute : attributeOrNone;
    }
}

MASConstraint& MASConstraint::relateTo(NSLayoutRelation relation, const std::shared_ptr<UIView>& view) {
    relateToItem(relation, view, NSLayoutAttributeNotAnAttribute);
    return *this;
}

MASConstraint& MASConstraint::equalTo(const std::shared_ptr<UILayoutGuide>& guide) {
    relateToItem(NSLayoutRelationEqual, guide, NSLayoutAttributeNotAnAttribute);
    return *this;
}

MASConstraint& MASConstraint::relateTo(NSLayoutRelation relation, const MASViewAttribute& attribute) {
    relateToItem(relation, attribute.item.lock(), attribute.attribute);
    return *this;
}

// A length takes the value itself, so width 100 is simply 100. Any other attribute is measured
// from the same one of the superview: left 10 lies 10 inside, but right 10 lies 10 beyond the
// right edge, because the sign is kept here, unlike in insets.
MASConstraint& MASConstraint::relateTo(NSLayoutRelation relation, CGFloat value) {
    _relation = relation;
    _hasRelation = true;
    for (auto& part : _parts) {
        part.hasSecond = !isLength(part.attribute);
        part.toSuperview = part.hasSecond;
        part.secondAttribute = part.hasSecond ? part.attribute : NSLayoutAttributeNotAnAttribute;
        setConstant(part, value);
    }
    return *this;
}

MASConstraint& MASConstraint::relateTo(NSLayoutRelation relation, CGSize size) {
    // Sets up the relation for all parts with constant 0; the width and height then get their own
    // numbers, and other parts stay at 0 from the superview.
    relateTo(relation, CGFloat(0));
    for (auto& part : _parts) {
        if (part.attribute == NSLayoutAttributeWidth) setConstant(part, size.width);
        if (part.attribute == NSLayoutAttributeHeight) setConstant(part, size.height);
    }
    return *this;
}

MASConstraint& MASConstraint::relateTo(NSLayoutRelation relation, CGPoint point) {
    relateTo(relation, CGFloat(0));
    return centerOffset(point);
}

MASConstraint& MASConstraint::relateTo(NSLayoutRelation relation, UIEdgeInsets insets) {
    relateTo(relation, CGFloat(0));
    return this->insets(insets);
}

// The one path for constants: the value is stored for a coming install and handed to a constraint
// already made, so it can change without reinstalling.
void MASConstraint::setConstant(Part& part, CGFloat constant) {
    part.constant = constant;
    if (part.made) part.made->setConstant(constant);
}

// Replaces the constant instead of adding to it: a relation to 10 followed by an offset of 5 gives
// 5.
MASConstraint& MASConstraint::offset(CGFloat offset) {
    for (auto& part : _parts) setConstant(part, offset);
    return *this;
}

MASConstraint& MASConstraint::insets(UIEdgeInsets insets) {
    for (auto& part : _parts) {
        switch (part.attribute) {
        case NSLayoutAttributeLeft:
        case NSLayoutAttributeLeading: setConstant(part, insets.left); break;
        case NSLayoutAttributeTop: setConstant(part, insets.top); break;
        case NSLayoutAttributeRight:
        // Negated so that a positive inset moves the edge inwards: a right inset of 15 becomes
        // -15, which is 15 left of the other item's right edge. Widths, heights and centres keep
        // their constants.
        case NSLayoutAttributeTrailing: setConstant(part, -insets.right); break;
        case NSLayoutAttributeBottom: setConstant(part, -insets.bottom); break;
        default: break;
        }
    }
    return *this;
}

MASConstraint& MASConstraint::sizeOffset(CGSize offset) {
    for (auto& part : _parts) {
        if (part.attribute == NSLayoutAttributeWidth) setConstant(part, offset.width);
        if (part.attribute == NSLayoutAttributeHeight) setConstant(part, offset.height);
    }
    return *this;
}

MASConstraint& MASConstraint::centerOffset(CGPoint offset) {
    for (auto& part : _parts) {
        if (part.attribute == NSLayoutAttributeCenterX) setConstant(part, offset.x);
        if (part.attribute == NSLayoutAttributeCenterY) setConstant(part, offset.y);
    }
    return *this;
}

MASConstraint& MASConstraint::multipliedBy(CGFloat multiplier) {
    // A layout constraint's multiplier is fixed when it is made, so one made part is enough to
    // refuse the change for the whole statement.
    if (std::any_of(_parts.begin(), _parts.end(), [](const Part& p) { return p.made != nullptr; }))
        NSLogMessage("MASConstraint: the multiplier of an installed constraint cannot change; ignored");
    else _multiplier = multiplier;
    return *this;
}

MASConstraint& MASConstraint::priority(UILayoutPriority priority) {
    _priority = priority;
    for (auto& part : _parts)
        if (part.made) part.made->setPriority(priority);
    return *this;
}

MASConstraint& MASConstraint::key(const std::string& identifier) {
    _key = identifier;
    for (auto& part : _parts)
        if (part.made) part.made->setIdentifier(identifier);
    return *this;
}

// Gives null when the view is gone, when a value relation finds no superview, or when the second
// item no longer exists. install skips such a part and leaves it unmade, so a later install tries
// it again.
NSLayoutConstraint::Ptr MASConstraint::makeLayoutConstraint(const Part& part) const {
    auto view = this->view();
    if (!view) return nullptr;
    std::shared_ptr<NSObject> second;
    if (part.toSuperview) {
        second = view->superview();
        if (!second) {
            NSLogMessage("MASConstraint: a value relation needs the view to have a superview");
            return nullptr;
        }
    } else if (part.hasSecond) {
        second = part.secondItem.lock();
        if (!second) return nullptr;
    }
    // Without a second item there is nothing to multiply, so the multiplier is 1: width 100 with
    // multipliedBy(2) stays 100.
    auto c = NSLayoutConstraint::constraintWithItem(view, part.attribute, _relation, second,
                                                    second ? part.secondAttribute : NSLayoutAttributeNotAnAttribute,
                                                    second ? _multiplier : 1, part.constant);
    if (!c) return nullptr;
    c->setPriority(_priority);
    if (!_key.empty()) c->setIdentifier(_key);
    return c;
}

// Compares everything that identifies a constraint except the constant, which is what an update
// may change. A different priority or multiplier therefore counts as a different constraint.
bool MASConstraint::similar(const NSLayoutConstraint& a, const NSLayoutConstraint& b) {
    return a.firstItem() == b.firstItem() && a.firstAttribute() == b.firstAttribute() && a.relation() == b.relation() &&
           a.secondItem() == b.secondItem() && a.secondAttribute() == b.secondAttribute() &&
           a.multiplier() == b.multiplier() && a.priority() == b.priority();
}

void MASConstraint::install() {
    auto view = this->view();
    if (!view) return;
    if (!_hasRelation) {
        NSLogMessage("MASConstraint: a statement without a relation is not installed");
        return;
    }
    Installed& installed = installedOn(*view);
    bool added = false;
    for (auto& part : _parts) {
        // Makes a repeated install harmless: only the parts still missing are tried.
        if (part.made) continue;
        auto c = makeLayoutConstraint(part);
        if (!c) continue;
        if (_updateExisting) {
            NSLayoutConstraint::Ptr existing;
            // Looks through the parts of every statement installed on the view and takes the first
            // match.
            for (auto& statement : installed)
                for (auto& other : statement->_parts)
                    if (!existing && other.made && similar(*other.made, *c)) existing = other.made;
            if (existing) {
                // With width 100 installed, an updating statement of width 120 moves the live
                // constraint from 100 to 120, and the new one is dropped without being activated.
                // Adopting does not set added, so a statement that only adopts is not put in the
                // view's list; the statement that made the constraint stays there.
                existing->setConstant(c->constant());
                part.made = existing;
                continue;
            }
        }
        c->setActive(true);
        // A constraint that did not become active is not kept, so made refers only to ones that
        // were active when recorded.
        if (!c->isActive()) continue;
        part.made = c;
        added = true;
    }
    // The search keeps a statement from being listed twice when a later install adds parts that
    // were missing before.
    if (added && std::find(installed.begin(), installed.end(), self<MASConstraint>()) == installed.end())
        installed.push_back(self<MASConstraint>());
}

void MASConstraint::uninstall() {
    for (auto& part : _parts) {
        if (part.made) part.made->setActive(false);
        // Cleared so that install can build the part afresh. This loop needs no view, so the
        // constraints are switched off even if the view has gone.
        part.made = nullptr;
    }
    if (auto view = this->view()) {
        Installed& installed = installedOn(*view);
        installed.erase(std::remove(installed.begin(), installed.end(), self<MASConstraint>()), installed.end());
    }
}

// Holds adopted constraints as well as those made here, and leaves out unmade parts, so it can be
// shorter than the list of attributes and is empty before install.
std::vector<NSLayoutConstraint::Ptr> MASConstraint::layoutConstraints() const {
    std::vector<NSLayoutConstraint::Ptr> result;
    for (auto& part : _parts)
        if (part.made) result.push_back(part.made);
    return result;
}

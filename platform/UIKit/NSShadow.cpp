/*
 * Gives a shadow its default values and compares shadows by value.
 */
#include "UIKit/NSShadow.h"

void NSShadow::init() {
    _offset = {0, -3};
    _blurRadius = 0;
    _color = UIColor::colorWithWhite(0, 1.0 / 3);
}

bool NSShadow::isEqual(const std::shared_ptr<const NSObject>& other) const {
    auto o = std::dynamic_pointer_cast<const NSShadow>(other);
    if (!o) return false;
    // Two missing colours count as equal; one missing colour does not.
    bool sameColor = (!o->_color && !_color) || (o->_color && _color && o->_color->isEqual(_color));
    return o->_offset == _offset && o->_blurRadius == _blurRadius && sameColor;
}

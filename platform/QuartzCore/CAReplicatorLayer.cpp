/*
 * Keeps the settings for a replicator's copies and carries them between typed setters, key paths
 * and duplicated layers; no drawing happens here. Generated setters skip equal values and hand the
 * assignment to changeProperty under the property's key. The key-path methods handle three keys
 * themselves and leave the rest to CALayer, and their writes end in the same setters.
 */
#include "QuartzCore/CAReplicatorLayer.h"

void CAReplicatorLayer::initWithLayer(const CALayer& layer) {
    CALayer::initWithLayer(layer);
    // A source that is not a replicator leaves the defaults in place. Fields are assigned
    // directly, so duplicating a layer does not go through changeProperty.
    auto* o = dynamic_cast<const CAReplicatorLayer*>(&layer);
    if (!o) return;
    _instanceCount = o->_instanceCount, _instanceDelay = o->_instanceDelay, _instanceTransform = o->_instanceTransform;
    _instanceColor = o->_instanceColor, _redOffset = o->_redOffset, _greenOffset = o->_greenOffset;
    _blueOffset = o->_blueOffset, _alphaOffset = o->_alphaOffset;
}

// Marked as Appearance because the damage then takes in the subtree, which is what these values
// redraw.
#define REPLICATOR_SETTER(Setter, Type, member, key)                       \
    void CAReplicatorLayer::Setter(Type value) {                           \
        if (member == value) return;                                       \
        changeProperty(key, Change::Appearance, [&] { member = value; });  \
    }
REPLICATOR_SETTER(setInstanceCount, long, _instanceCount, "instanceCount")
REPLICATOR_SETTER(setInstanceTransform, const CATransform3D&, _instanceTransform, "instanceTransform")
REPLICATOR_SETTER(setInstanceColor, const CGColor&, _instanceColor, "instanceColor")
REPLICATOR_SETTER(setInstanceRedOffset, float, _redOffset, "instanceRedOffset")
REPLICATOR_SETTER(setInstanceGreenOffset, float, _greenOffset, "instanceGreenOffset")
REPLICATOR_SETTER(setInstanceBlueOffset, float, _blueOffset, "instanceBlueOffset")
REPLICATOR_SETTER(setInstanceAlphaOffset, float, _alphaOffset, "instanceAlphaOffset")
#undef REPLICATOR_SETTER

CAValue CAReplicatorLayer::valueForKeyPath(const std::string& k) const {
    if (k == "instanceTransform") return _instanceTransform;
    if (k == "instanceColor") return _instanceColor;
    if (k == "instanceCount") return CGFloat(_instanceCount);
    return CALayer::valueForKeyPath(k);
}

bool CAReplicatorLayer::setValue(const CAValue& v, const std::string& k) {
    if (k == "instanceTransform" && v.get<CATransform3D>()) return setInstanceTransform(*v.get<CATransform3D>()), true;
    if (k == "instanceColor" && v.get<CGColor>()) return setInstanceColor(*v.get<CGColor>()), true;
    // The count travels as a CGFloat and is cut toward zero, so 2.9 sets 2. A value of another
    // type falls through to CALayer.
    if (k == "instanceCount" && v.get<CGFloat>()) return setInstanceCount(long(*v.get<CGFloat>())), true;
    return CALayer::setValue(v, k);
}

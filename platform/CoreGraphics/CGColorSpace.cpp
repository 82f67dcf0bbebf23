/*
 * Hands out immutable colour spaces as shared pointers and answers questions about their model.
 * The device and pattern spaces are built once and shared by later callers, while a known name
 * gets a new object at each call, so two spaces made from one name have different addresses.
 */
#include "CoreGraphics/CGColorSpace.h"

namespace {
CGColorSpaceRef make(CGColorSpaceModel model, const char* name) {
    return std::make_shared<const CGColorSpace>(CGColorSpace{model, name});
}
}  // namespace

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
    // Built on the first call; C++ makes the initialisation of a local static run once even when
    // threads race for it.
    static const CGColorSpaceRef space = make(CGColorSpaceModelRGB, "kCGColorSpaceDeviceRGB");
    return space;
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray() {
    static const CGColorSpaceRef space = make(CGColorSpaceModelMonochrome, "kCGColorSpaceDeviceGray");
    return space;
}

CGColorSpaceRef CGColorSpaceCreateWithName(const std::string& name) {
    if (name == kCGColorSpaceSRGB || name == kCGColorSpaceDisplayP3 || name == kCGColorSpaceGenericRGB ||
        name == kCGColorSpaceExtendedSRGB)
        return make(CGColorSpaceModelRGB, name.c_str());
    if (name == kCGColorSpaceGenericGray || name == kCGColorSpaceGenericGrayGamma2_2)
        return make(CGColorSpaceModelMonochrome, name.c_str());
    return nullptr;
}

CGColorSpaceRef CGColorSpaceCreatePattern(const CGColorSpaceRef&) {
    static const CGColorSpaceRef space = make(CGColorSpaceModelPattern, "kCGColorSpacePattern");
    return space;
}

CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& space) {
    // The null test here also covers the component count below, which switches on this answer and
    // gives 0 for Unknown.
    return space ? space->model : CGColorSpaceModelUnknown;
}

size_t CGColorSpaceGetNumberOfComponents(const CGColorSpaceRef& space) {
    switch (CGColorSpaceGetModel(space)) {
    case CGColorSpaceModelMonochrome: return 1;
    case CGColorSpaceModelRGB: return 3;
    case CGColorSpaceModelCMYK: return 4;
    case CGColorSpaceModelLab: return 3;
    default: return 0;
    }
}

#pragma once
// A holder of one weak reference, so that a category can remember an object without keeping it alive.

#include <memory>

#include "Foundation/NSObject.h"

class BLSubstituteObject : public NSObject {
public:
    using Ptr = std::shared_ptr<BLSubstituteObject>;

    std::shared_ptr<NSObject> anyObject() const { return _anyObject.lock(); }
    void setAnyObject(const std::shared_ptr<NSObject>& object) { _anyObject = object; }

private:
    std::weak_ptr<NSObject> _anyObject;
};

#pragma once
// A property-list value where the platform passed an object (an NSString, an NSNumber): a notification's
// object, for one. Made once, never changed.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class NSValueObject : public NSObject {
public:
    using Ptr = std::shared_ptr<NSValueObject>;
    static Ptr withValue(PlistValue value) {
        auto object = NSNew<NSValueObject>();
        object->_value = std::move(value);
        return object;
    }
    const PlistValue& value() const { return _value; }
    // The text an object carries: empty for nil, another class or a value that is not a text.
    static std::string textOf(const std::shared_ptr<NSObject>& object) {
        auto boxed = std::dynamic_pointer_cast<NSValueObject>(object);
        return boxed && boxed->_value.isString() ? boxed->_value.stringValue() : std::string();
    }

private:
    PlistValue _value;
};

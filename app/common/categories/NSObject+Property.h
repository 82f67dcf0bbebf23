#pragma once
// The orientation lock that full-screen video and picture pages set through the application delegate,
// and a model filled from a dictionary by the properties its class describes (the JSON-to-model
// mapper's description, platform/MJExtension).

#include <memory>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

namespace Property {

// From system version 16 on: YES lifts the lock; NO locks to the side the status bar is turned to
// (portrait only on the live-preview page), and asks the visible page's navigation controller to take
// up the new orientations.
void setDelegateLockScreenTurn(const NSObject& object, bool flag);

// A new instance of the class filled from the dictionary; entries that match no property are ignored,
// properties without an entry keep their defaults.
template <class T> std::shared_ptr<T> objectWithDictionary(const NSDictionary& dictionary) {
    return mj_objectWithKeyValues<T>(PlistValue(dictionary));
}

}  // namespace Property

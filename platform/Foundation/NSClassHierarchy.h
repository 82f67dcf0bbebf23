#pragma once
// The runtime's "isKindOfClass:" for a class known only by its name (NSClassFromString): whether the
// object is an instance of the class of that bare name or of a subclass. A name no class has matches
// nothing.

#include <string>

class NSObject;

bool NSObjectIsKindOfClassNamed(const NSObject& object, const std::string& className);

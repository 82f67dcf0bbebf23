/*
 * Derives class names from C++ type information and keeps the values attached to an object. Names
 * come from the demangled type, cut down to the bare class name, and the kind-of test compares
 * such names while climbing the base classes. Attached values live in one map for each object, and
 * its mutex guards lookups as well as changes.
 */
#include "Foundation/NSObject.h"
#include "Foundation/NSClassHierarchy.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

NSObject::~NSObject() = default;

std::string NSStringFromClass(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // A name that cannot be demangled falls back to the mangled one. The text is copied before
    // free() releases the demangler's buffer.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Drop namespaces and template arguments: the platform knows only the bare class name.
    if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
    // Template arguments are gone by now, so the last "::" belongs to the class itself:
    // "ui::Box<std::string>" became "ui::Box" and ends as "Box".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string NSStringFromClass(const NSObject& object) { return NSStringFromClass(typeid(object)); }

namespace {

// Walks the class and its bases as the compiler's type information lists them.
bool typeIsKindOfClassNamed(const std::type_info& type, const std::string& className) {
    if (NSStringFromClass(type) == className) return true;
    if (auto single = dynamic_cast<const abi::__si_class_type_info*>(&type))
        return typeIsKindOfClassNamed(*single->__base_type, className);
    if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type))
        for (unsigned i = 0; i < multiple->__base_count; ++i)
            if (typeIsKindOfClassNamed(*multiple->__base_info[i].__base_type, className)) return true;
    // A class without bases matches neither cast, which ends the climb.
    return false;
}

}  // namespace

bool NSObjectIsKindOfClassNamed(const NSObject& object, const std::string& className) {
    return !className.empty() && typeIsKindOfClassNamed(typeid(object), className);
}

std::string NSObject::className() const { return NSStringFromClass(*this); }

std::string NSObject::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

void NSObject::setAssociatedValue(const std::string& key, std::any value) {
    std::any old;  // released outside the lock: its destructor may touch this object again
    {
        std::lock_guard lock(_associatedMutex);
        auto it = _associated.find(key);
        // The old value is moved out before the entry is overwritten or erased, so neither step
        // runs its destructor under the lock.
        if (it != _associated.end()) old = std::move(it->second);
        if (value.has_value())
            _associated[key] = std::move(value);
        else if (it != _associated.end())
            _associated.erase(it);
    }
}

const std::any* NSObject::associatedValue(const std::string& key) const {
    std::lock_guard lock(_associatedMutex);
    auto it = _associated.find(key);
    return it == _associated.end() ? nullptr : &it->second;
}

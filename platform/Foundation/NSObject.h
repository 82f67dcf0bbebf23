#pragma once
// The root of every reference type of the application.
//
// Objects live in std::shared_ptr; what the design calls weak is std::weak_ptr. Construction keeps the
// platform's two steps: NSAlloc<T>() makes the object, then an init... operation runs on it, so that
// shared_from_this() already works inside init. NSNew<T>(args...) does both with init(args...).

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();

    // The plain initialiser. Subclasses add their own init... operations.
    void init() {}

    // Class name as the platform reports it: the C++ class name without namespaces.
    std::string className() const;
    virtual std::string description() const;
    virtual bool isEqual(const std::shared_ptr<const NSObject>& other) const { return other.get() == this; }
    virtual size_t hash() const { return reinterpret_cast<size_t>(this); }

    // isKindOfClass: is a dynamic cast; isMemberOfClass: is an exact type test.
    template <class T> bool isKindOfClass() const { return dynamic_cast<const T*>(this) != nullptr; }
    template <class T> bool isMemberOfClass() const { return typeid(*this) == typeid(T); }

    // Associated values: state attached to an object under a fixed key, owned by the object and
    // dropped with it. Setting an empty std::any removes the value.
    void setAssociatedValue(const std::string& key, std::any value);
    const std::any* associatedValue(const std::string& key) const;
    template <class T> T* associatedValueAs(const std::string& key) {
        std::lock_guard lock(_associatedMutex);
        auto it = _associated.find(key);
        return it == _associated.end() ? nullptr : std::any_cast<T>(&it->second);
    }

    template <class T> std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }

private:
    mutable std::mutex _associatedMutex;
    std::map<std::string, std::any> _associated;
};

template <class T> std::shared_ptr<T> NSAlloc() { return std::make_shared<T>(); }

template <class T, class... Args> std::shared_ptr<T> NSNew(Args&&... args) {
    auto object = std::make_shared<T>();
    object->init(std::forward<Args>(args)...);
    return object;
}

// The weak self that blocks capture so they do not keep their owner alive: NSWeak(this), or
// NSWeak<Base>(this) to hold it as a base class. Like self<T>(), only for an object a shared_ptr owns.
template <class T> std::weak_ptr<T> NSWeak(T* object) {
    return std::static_pointer_cast<T>(object->shared_from_this());
}

// Casts like the platform's "if ([x isKindOfClass:T.class])": empty when x is not a T.
template <class T, class U> std::shared_ptr<T> NSDynamicCast(const std::shared_ptr<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

std::string NSStringFromClass(const std::type_info& type);
std::string NSStringFromClass(const NSObject& object);
inline std::string NSStringFromClass(const std::shared_ptr<const NSObject>& object) {
    return object ? NSStringFromClass(*object) : std::string();
}

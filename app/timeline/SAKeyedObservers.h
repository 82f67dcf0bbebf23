#pragma once
// Observers of one value of an object (the platform's key-value observing of a key path, new values), in
// the shape of UIScrollView's content-offset observers: the key names an observer for removal, adding
// under a key already present replaces it, and each is called after every set, in the order added.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

template <class... Values> class SAKeyedObservers {
public:
    using Observer = std::function<void(Values...)>;

    void add(const void* key, Observer observer) {
        if (!key || !observer) return;
        for (auto& entry : _observers)
            if (entry.first == key) return void(entry.second = std::move(observer));
        _observers.emplace_back(key, std::move(observer));
    }
    void remove(const void* key) {
        std::erase_if(_observers, [key](const auto& entry) { return entry.first == key; });
    }
    bool empty() const { return _observers.empty(); }
    size_t size() const { return _observers.size(); }
    // A copy is called: an observer may remove itself or another while it runs.
    void notify(Values... values) const {
        if (_observers.empty()) return;
        for (const auto& entry : std::vector(_observers)) entry.second(values...);
    }

private:
    std::vector<std::pair<const void*, Observer>> _observers;
};

#pragma once
// Internal: the views a list (UITableView, UICollectionView) keeps for reuse, by reuse identifier, and
// the factories registered for the identifiers. A view taken back out is prepared for reuse; a view
// is made by the identifier's factory only when none is kept. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class View> class UIReusePool {
public:
    using Ptr = std::shared_ptr<View>;
    using Factory = std::function<Ptr(const std::string& identifier)>;

    void registerFactory(const std::string& identifier, Factory factory) { _factories[identifier] = std::move(factory); }
    bool hasFactory(const std::string& identifier) const { return _factories.count(identifier) > 0; }
    // A kept view (prepareForReuse called) or, when none, a new one from the factory (*made set); nil
    // when neither.
    Ptr dequeue(const std::string& identifier, bool* made = nullptr) {
        if (made) *made = false;
        auto kept = _kept.find(identifier);
        if (kept != _kept.end() && !kept->second.empty()) {
            Ptr view = kept->second.back();
            kept->second.pop_back();
            view->prepareForReuse();
            return view;
        }
        auto factory = _factories.find(identifier);
        if (factory == _factories.end() || !factory->second) return nullptr;
        Ptr view = factory->second(identifier);
        if (made && view) *made = true;
        return view;
    }
    // Keeps a view that left the screen (the caller hides it).
    void enqueue(const std::string& identifier, Ptr view) { _kept[identifier].push_back(std::move(view)); }

private:
    std::map<std::string, Factory> _factories;
    std::map<std::string, std::vector<Ptr>> _kept;
};

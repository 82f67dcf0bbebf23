#pragma once
// The children of a tree node as they were when a walk reached it, for walks whose calls may add or remove
// children on the way (hooks, layout). The copies go onto one list per thread that every walk shares as a
// stack, rather than into a vector of their own at each node: a page's walks took one allocation a node.

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class CAChildSnapshot {
public:
    explicit CAChildSnapshot(const std::vector<std::shared_ptr<T>>& children) {
        if (children.empty()) return;  // most nodes are leaves: no list to reach
        List* list = shared();
        _list = list ? &list->items : &_own;
        _base = _list->size();
        _list->insert(_list->end(), children.begin(), children.end());
        _end = _list->size();
    }
    CAChildSnapshot(const CAChildSnapshot&) = delete;
    CAChildSnapshot& operator=(const CAChildSnapshot&) = delete;
    // One at a time, from the top: a child released here may walk a tree of its own as it goes.
    ~CAChildSnapshot() {
        if (!_list) return;
        while (_list->size() > _base) {
            std::shared_ptr<T> last = std::move(_list->back());
            _list->pop_back();
        }
    }

    size_t size() const { return _end - _base; }
    // Held until the snapshot ends (the list may move as walks below push, the objects do not).
    T* operator[](size_t index) const { return (*_list)[_base + index].get(); }

private:
    struct List {
        std::vector<std::shared_ptr<T>> items;
        ~List() { gone() = true; }
    };
    // Trivially destructible: still readable once the thread's list is gone (objects released at exit).
    static bool& gone() {
        thread_local bool flag = false;
        return flag;
    }
    static List* shared() {
        if (gone()) return nullptr;
        thread_local List list;
        return &list;
    }

    std::vector<std::shared_ptr<T>>* _list = nullptr;
    std::vector<std::shared_ptr<T>> _own;  // after the thread's list is gone
    size_t _base = 0, _end = 0;
};

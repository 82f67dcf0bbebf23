#pragma once
// What a navigation bar shows for one controller: title or title view, the items on either side and
// the back button the next controller's bar shows (backBarButtonItem; nil: the title, else "Back").

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UIBarButtonItem.h"

#include "UIKit/Forward.h"

class UINavigationItem : public NSObject {
public:
    using Ptr = std::shared_ptr<UINavigationItem>;
    using Items = std::vector<UIBarButtonItem::Ptr>;

    void init() {}
    void initWithTitle(const std::string& title) { _title = title; }

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    std::shared_ptr<UIView> titleView() const { return _titleView; }
    void setTitleView(std::shared_ptr<UIView> view);
    const std::string& prompt() const { return _prompt; }
    void setPrompt(const std::string& prompt) { _prompt = prompt; }

    UIBarButtonItem::Ptr leftBarButtonItem() const { return _left.empty() ? nullptr : _left.front(); }
    void setLeftBarButtonItem(UIBarButtonItem::Ptr item, bool animated = false);
    const Items& leftBarButtonItems() const { return _left; }
    void setLeftBarButtonItems(Items items, bool animated = false);
    UIBarButtonItem::Ptr rightBarButtonItem() const { return _right.empty() ? nullptr : _right.front(); }
    void setRightBarButtonItem(UIBarButtonItem::Ptr item, bool animated = false);
    // The first item is the rightmost, as on the platform.
    const Items& rightBarButtonItems() const { return _right; }
    void setRightBarButtonItems(Items items, bool animated = false);

    UIBarButtonItem::Ptr backBarButtonItem() const { return _back; }
    void setBackBarButtonItem(UIBarButtonItem::Ptr item);
    bool hidesBackButton() const { return _hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return _leftItemsSupplementBackButton; }
    void setLeftItemsSupplementBackButton(bool value);
    // The back button's title when this item is below the top: the back item's title, else the title,
    // else "Back".
    std::string backButtonTitle() const;

    // The bar that shows the item, told of changes.
    void setOwningBar(const std::shared_ptr<UIView>& bar);

private:
    void changed();
    std::string _title;
    std::shared_ptr<UIView> _titleView;
    std::string _prompt;
    Items _left, _right;
    UIBarButtonItem::Ptr _back;
    bool _hidesBackButton = false;
    bool _leftItemsSupplementBackButton = false;
    std::weak_ptr<UIView> _bar;
};

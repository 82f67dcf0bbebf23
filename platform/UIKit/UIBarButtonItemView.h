#pragma once
// The view a bar shows for one bar button item (or for the back button): the item's image or title in
// the tint colour. A tap inside it runs the item's action (the back button's: going back). Tests find
// it by its title.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIView.h"

class UIBarButtonItemView : public UIView {
public:
    using Ptr = std::shared_ptr<UIBarButtonItemView>;

    void initWithFrame(CGRect frame) override;
    // The item shown; nil for the back button, which shows the title with a chevron.
    UIBarButtonItem::Ptr item() const { return _item; }
    void setItem(UIBarButtonItem::Ptr item);
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    bool isBackButton() const { return _back; }
    void setBackButton(bool back);
    void setTitleAttributes(const NSAttributes& attributes);
    // Runs on a tap instead of the item's action (the back button).
    void setTapHandler(std::function<void()> handler) { _tap = std::move(handler); }
    // Runs the item's action or the handler, as a tap does.
    void activate();

    std::string textForFinding() const override { return _title; }
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    NSAttributes textAttributes() const;
    std::string displayedText() const;
    UIBarButtonItem::Ptr _item;
    std::string _title;
    bool _back = false;
    bool _tracking = false;
    NSAttributes _attributes;
    std::function<void()> _tap;
};

#pragma once
// A view a collection view shows for an item or a supplementary element (a section's header or footer)
// and keeps for reuse once it leaves the screen. The collection view sets the reuse identifier when
// its registered factory makes the view. Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

class UICollectionReusableView : public UIView {
public:
    using Ptr = std::shared_ptr<UICollectionReusableView>;

    const std::string& reuseIdentifier() const { return _reuseIdentifier; }
    // Called when the view is dequeued again, before the data source configures it.
    virtual void prepareForReuse() {}
    // The frame (and hidden, alpha, zIndex) from the layout, before the view is shown.
    virtual void applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes);

private:
    friend class UICollectionView;
    std::string _reuseIdentifier;
};

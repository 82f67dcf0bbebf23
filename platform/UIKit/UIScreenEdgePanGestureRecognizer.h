#pragma once
// A drag that starts within 20 points of one of the window's edges and moves away from it.

#include "UIKit/UIGeometry.h"
#include "UIKit/UIPanGestureRecognizer.h"

class UIScreenEdgePanGestureRecognizer : public UIPanGestureRecognizer {
public:
    using Ptr = std::shared_ptr<UIScreenEdgePanGestureRecognizer>;
    static constexpr CGFloat edgeWidth = 20;

    UIRectEdge edges() const { return _edges; }
    void setEdges(UIRectEdge edges) { _edges = edges; }

protected:
    bool shouldBeginDragWithTranslation(CGPoint translation) override;

private:
    UIRectEdge _edges = UIRectEdgeNone;
};

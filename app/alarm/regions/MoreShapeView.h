#pragma once
// One editable polygon of the second-generation polygon editors, over the whole drawing canvas (no background
// of its own). While isEdit, a tap appends a vertex (up to maxPointShape, 0 meaning 10); each vertex has a
// 60-point handle, tagged 530 + its index, that drags it, clamped to the view. Handles are made when a vertex
// first needs one and afterwards only moved. The outline is a shape layer above the handles (they still take
// the touches), rebuilt on every redraw.
//
// The view keeps the very point array it is given, so an editor that hands it a model's array sees the edits
// there. A redraw adds layers and views, so it runs at once from the operations below (never inside the
// compositor's walk): the view keeps no backing store. Main thread only.

#include <memory>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIView.h"

class MoreShapeView : public UIView {
public:
    using Ptr = std::shared_ptr<MoreShapeView>;
    using PointArray = std::shared_ptr<std::vector<CGPoint>>;
    // Tags from here up are the handles inside a polygon view.
    static constexpr NSInteger kHandleTag = 530;
    static constexpr CGFloat kHandleSide = 60;

    static Ptr viewWithFrame(CGRect frame);
    // The tap recogniser on the whole view and an empty point array (an empty outline).
    void initWithFrame(CGRect frame) override;

    // The vertices in the view's coordinates, in drawing order; nil draws as empty.
    const PointArray& pointArray() const { return _pointArray; }
    // Keeps the array itself and redraws at once.
    void setPointArray(PointArray points);
    bool isEdit() const { return _isEdit; }
    void setIsEdit(bool edit) { _isEdit = edit; }
    // The most vertices; 0 means 10.
    int maxPointShape() const { return _maxPointShape; }
    void setMaxPointShape(int count) { _maxPointShape = count; }

    // YES: the style of a region that is not selected (blue, thin, solid, handles hidden); NO: selected (red,
    // dashed, handles shown). Redraws.
    void changeShapeAllColor(bool changeColor);
    bool isChangeColor() const { return _isChangeColor; }
    // The layer that shows the outline now (nil after removeAllPointView).
    const CAShapeLayer::Ptr& shapelayer() const { return _shapelayer; }

    // Target actions.
    void oneTap(const UITapGestureRecognizer::Ptr& tap);
    void panGestureAction(const UIPanGestureRecognizer::Ptr& pan);
    // Moves vertex item − 1 (items count from 1) by the offset, clamped to the view.
    void reloadViewWithPoint(CGPoint offset, NSInteger item);
    void toDrawPictureNow();
    // Removes the handles of the current vertices, empties the array and drops the outline.
    void removeAllPointView();

    bool displayLayer(CALayer& layer) override;

private:
    // The handle of vertex index, made when missing.
    UIView::Ptr handleAt(size_t index);

    PointArray _pointArray;
    bool _isEdit = false;
    int _maxPointShape = 0;
    CAShapeLayer::Ptr _shapelayer;
    bool _isChangeColor = false;
    UIPanGestureRecognizer::Ptr _pan;
};

#pragma once
// The pacing of an animation: a cubic Bezier from (0, 0) to (1, 1) through two control points, mapping
// the fraction of time elapsed to the fraction of the change applied. Immutable.

#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

using CAMediaTimingFunctionName = std::string;
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionLinear = "linear";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseIn = "easeIn";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseOut = "easeOut";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionDefault = "default";

class CAMediaTimingFunction : public NSObject {
public:
    using Ptr = std::shared_ptr<CAMediaTimingFunction>;

    // One of the names above; an unknown name gives the linear function.
    static Ptr functionWithName(const CAMediaTimingFunctionName& name);
    static Ptr functionWithControlPoints(float c1x, float c1y, float c2x, float c2y);
    void initWithControlPoints(float c1x, float c1y, float c2x, float c2y);

    // Index 0 is (0, 0), 1 and 2 the control points, 3 is (1, 1); other indexes leave point alone.
    void getControlPointAtIndex(size_t index, float point[2]) const;
    // The output fraction for an input fraction in 0...1 (clamped).
    CGFloat evaluate(CGFloat fraction) const;

private:
    CGFloat _c1x = 0, _c1y = 0, _c2x = 1, _c2y = 1;
};

#pragma once
// One trip-wire line of the second-generation line editor: both ends in canvas points, the device's region type
// and the crossing direction (0 A to B, 1 B to A, 2 both; 5 while a new line has none).

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

class QZCSecondLineModel : public NSObject {
public:
    using Ptr = std::shared_ptr<QZCSecondLineModel>;

    static Ptr model();
    // A separate model with the same values.
    Ptr copy() const;
    bool sameLine(const QZCSecondLineModel& other) const;

    CGPoint firstPoint{};
    CGPoint otherPoint{};
    int type = 1;
    int nIvpCheckMode = 5;
};

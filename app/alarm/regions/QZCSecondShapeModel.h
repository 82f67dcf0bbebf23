#pragma once
// One region of the second-generation polygon editors: its vertices in canvas coordinates, the device's region
// type and check mode, and whether it is still taking points. The editors hand pointsMuArray to the region's
// MoreShapeView, which edits that very array.

#include <memory>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

class QZCSecondShapeModel : public NSObject {
public:
    using Ptr = std::shared_ptr<QZCSecondShapeModel>;
    using PointArray = std::shared_ptr<std::vector<CGPoint>>;

    static Ptr model();

    // Never nil on a new model.
    PointArray pointsMuArray = std::make_shared<std::vector<CGPoint>>();
    // The device's region type; 0 (a polygon) for regions made in the app.
    int type = 0;
    // The device's check (direction) mode; 0 for regions made in the app.
    int nIvpCheckMode = 0;
    bool isEdit = false;
};

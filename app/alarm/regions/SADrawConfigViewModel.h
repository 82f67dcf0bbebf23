#pragma once
// The shapes of the two cloud drawing pages (motion rectangles; perimeter areas and trip-wire lines) and the
// conversions between the device's coordinate range (maxRectW x maxRectH units) and the page's canvas (points).
// Both directions truncate toward zero and nothing is clamped; a range or canvas of 0 converts everything to 0.
//
// Loaded shapes remember the device values they came with, so that a shape the user did not touch goes back to
// the device exactly as it came (a round trip through the canvas can lose a unit each visit). New shapes get a
// tag that no shape of the page holds, since the pages find a shape's view by its tag.
//
// No input or output; every operation runs to completion before it returns. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIColor.h"

// One polygon vertex in device units.
class SADrawPointModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADrawPointModel>;
    static Ptr model(NSInteger x = 0, NSInteger y = 0);

    NSInteger x = 0;
    NSInteger y = 0;
};

// The range and canvas of one shape, and the four conversions (each takes and gives an integer).
class SADrawShapeGeometry {
public:
    NSInteger getPosX(NSInteger v) const;          // device x to canvas x
    NSInteger getPosY(NSInteger v) const;          // device y to canvas y
    NSInteger setOriginalPosX(NSInteger v) const;  // canvas x to device x
    NSInteger setOriginalPosY(NSInteger v) const;  // canvas y to device y

    double canvasWidth = 0;
    double canvasHeight = 0;
    NSInteger maxRectW = 0;
    NSInteger maxRectH = 0;
};

// A motion rectangle (rects, canvas points) or a perimeter polygon (pointArray, device units).
class SADrawAreaModel : public NSObject, public SADrawShapeGeometry {
public:
    using Ptr = std::shared_ptr<SADrawAreaModel>;
    using PointArray = std::shared_ptr<std::vector<std::shared_ptr<NSObject>>>;  // of SADrawPointModel
    static Ptr model();

    // Device units to canvas points and back: each of x, y, width, height truncated, then converted.
    CGRect getAreaRects(CGRect deviceRect) const;
    CGRect setOriginalAreaRects(CGRect canvasRect) const;
    // The vertices in canvas points: dictionaries {"x", "y"} of integers, in order; other objects skipped.
    NSArray getAreaPtArray() const;
    // A new area sharing this one's pointArray (the same array object) and colour objects.
    Ptr copyWithZone() const;

    // Never nil: created empty on first access. Shared with copies, so a vertex list is replaced, never
    // edited in place.
    const PointArray& pointArray();
    void setPointArray(PointArray points) { _pointArray = std::move(points); }

    // The rectangle to send for `rects`: the loaded device rectangle while `rects` is still where it was
    // loaded (and range and canvas unchanged), else setOriginalAreaRects: of `rects`.
    CGRect deviceRects() const;
    // Gives the area the vertices of a polygon the view reported in canvas points ({"x", "y"} numbers, each
    // truncated and converted). When they are the very canvas points of the current vertices
    // (getAreaPtArray), the vertices are kept as they are and the result is NO; otherwise a new array is set
    // and the result is YES.
    bool setPointsFromCanvasPoints(const NSArray& canvasPoints);
    // The device rectangle the fetch read (motion page), unset for a new area.
    const std::optional<CGRect>& loadedDeviceRects() const { return _loadedDeviceRects; }
    void setLoadedDeviceRects(std::optional<CGRect> rect) { _loadedDeviceRects = rect; }

    std::string areaName;
    UIColor::Ptr areaLineColor;
    UIColor::Ptr areaEditColor;
    UIColor::Ptr areaFillColor;
    CGRect rects{};
    NSInteger tag = 0;
    NSInteger type = 0;
    bool isSelect = false;

private:
    PointArray _pointArray;
    std::optional<CGRect> _loadedDeviceRects;
    // The canvas rectangle and geometry the loaded device rectangle was shown with.
    CGRect _loadedCanvasRects{};
    SADrawShapeGeometry _loadedGeometry;
    friend class SADrawConfigViewModel;
};

// A trip-wire line of the perimeter page: its ends in canvas points, its crossing direction.
class SADrawLineModel : public NSObject, public SADrawShapeGeometry {
public:
    using Ptr = std::shared_ptr<SADrawLineModel>;
    static Ptr model();

    // A new line with all of this one's values (loaded device ends included).
    Ptr copyWithZone() const;

    // The two ends to send: the loaded device ends while both canvas ends are still where they were loaded
    // (and range and canvas unchanged), else setOriginalPosX:/Y: of the truncated canvas ends.
    std::pair<CGPoint, CGPoint> deviceEnds() const;
    // Whether the ends are still the loaded ones (NO for a new line).
    bool isAtLoadedEnds() const;

    NSInteger tag = 0;
    CGPoint firstPoint{};
    CGPoint otherPoint{};
    NSInteger type = 1;
    NSInteger nIvpCheckMode = 0;
    bool isSelectMode = false;
    bool isSelect = false;

private:
    std::optional<std::pair<CGPoint, CGPoint>> _loadedDeviceEnds;
    std::pair<CGPoint, CGPoint> _loadedCanvasEnds{};
    SADrawShapeGeometry _loadedGeometry;
    friend class SADrawConfigViewModel;
};

class SADrawConfigViewModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADrawConfigViewModel>;
    using Dictionary = std::shared_ptr<NSDictionary>;
    using AreaArray = std::vector<SADrawAreaModel::Ptr>;
    using LineArray = std::vector<SADrawLineModel::Ptr>;
    // SADrawAreaModel and SADrawLineModel, in saving order; other objects are skipped.
    using GroupArray = std::vector<std::shared_ptr<NSObject>>;
    using FetchBlock = std::function<void(bool)>;
    static Ptr model();

    AreaArray& areaArray() { return _areaArray; }
    LineArray& lineArray() { return _lineArray; }
    GroupArray& groupArray() { return _groupArray; }

    // Motion page: fills areaArray from mdetectDict ("maxRect", "maxRectW", "maxRectH", "rects"); not emptied.
    void fetchDrawAreaInfoBlock(const FetchBlock& block);
    // Perimeter page: empties and fills groupArray, areaArray and lineArray from perimeterDict.
    void fetchDrawGroupInfoBlock(const FetchBlock& block);
    // Writes "stRegion" of perimeterDict from groupArray (lines through deviceEnds) and returns perimeterDict.
    Dictionary getPerimeterDict();

    void addDefaultArea();
    void setDefaultAreaSelect();
    void addDefaultGroupArea();
    void addDefaultGroupLine();
    void setDefaultGroupSelect();
    // 100 when areaArray is empty, else its largest tag + 1.
    int findMaxTag() const;
    // Whether a shape of groupArray, areaArray or lineArray holds the tag.
    bool hasShapeWithTag(NSInteger tag) const;

    NSInteger drawAreaMaxCount = 0;
    NSInteger drawGroupMaxCount = 0;
    Dictionary mdetectDict;
    Dictionary perimeterDict;
    NSInteger maxRectW = 0;
    NSInteger maxRectH = 0;
    double canvasWidth = 0;
    double canvasHeight = 0;

private:
    // The first tag from `from` up that no shape of the page holds.
    NSInteger freeTagFrom(NSInteger from) const;
    SADrawShapeGeometry geometry() const;

    AreaArray _areaArray;
    LineArray _lineArray;
    GroupArray _groupArray;
};

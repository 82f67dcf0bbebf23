/*
 * Turns the device's rectangle and region dictionaries into editable shapes scaled to the canvas,
 * and writes the regions back in device units. A shape copies the canvas size and the device range
 * when it is loaded, so the canvas size must be set before either fetch runs. Rectangles and line
 * ends are held in canvas points, polygon vertices in device units. Scaling drops fractions and
 * cannot be undone exactly, so loaded values are remembered and given back while a shape is
 * unmoved. New shapes take tags chosen against those already held.
 */
#include "alarm/regions/SADrawConfigViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Named, since sources compile sixteen to a file.
namespace drawmodel {

// Truncation toward zero; values beyond the integer range (a hostile range) saturate instead of being undefined.
NSInteger truncated(double value) {
    if (std::isnan(value)) return 0;
    // The limit lies just under 2^63, about 9.223e18, so whatever passes both tests fits the cast.
    // The integer maximum as a double would round up to 2^63 itself, which does not fit.
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) return std::numeric_limits<NSInteger>::max();
    if (value <= -kLimit) return std::numeric_limits<NSInteger>::min();
    return static_cast<NSInteger>(value);
}

// The quotient first, then the product, as the device's own tools convert.
NSInteger convert(double numerator, double denominator, NSInteger v) {
    // A zero canvas or range gives 0 instead of a division by zero. With a canvas 352 wide and a
    // range of 704, device 101 becomes 0.5 * 101 = 50.5, cut to 50; the way back gives 2 * 50 =
    // 100, not 101. Because of that loss the loaded device values are kept beside the canvas ones.
    if (numerator == 0.0 || denominator == 0.0) return 0;
    return truncated(numerator / denominator * static_cast<double>(v));
}

UIColor::Ptr shapeColor() { return UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1.0, 1.0); }

void setShapeColors(SADrawAreaModel& area) {
    area.areaLineColor = shapeColor();
    area.areaEditColor = shapeColor();
    area.areaFillColor = shapeColor();
}

bool sameGeometry(const SADrawShapeGeometry& a, const SADrawShapeGeometry& b) {
    return a.canvasWidth == b.canvasWidth && a.canvasHeight == b.canvasHeight && a.maxRectW == b.maxRectW &&
           a.maxRectH == b.maxRectH;
}

// Exact equality works here because an unmoved rectangle still holds the very values recorded at
// load; the smallest edit counts as a move.
bool sameRect(CGRect a, CGRect b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

bool samePoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }

NSInteger integerOf(const PlistValue& dict, const char* key) { return dict[key].integerValue(); }

}  // namespace drawmodel
}  // namespace

// MARK: - Geometry

NSInteger SADrawShapeGeometry::getPosX(NSInteger v) const {
    if (canvasWidth == 0.0) return 0;
    return drawmodel::convert(canvasWidth, static_cast<double>(maxRectW), v);
}

NSInteger SADrawShapeGeometry::getPosY(NSInteger v) const {
    if (canvasHeight == 0.0) return 0;
    return drawmodel::convert(canvasHeight, static_cast<double>(maxRectH), v);
}

NSInteger SADrawShapeGeometry::setOriginalPosX(NSInteger v) const {
    if (canvasWidth == 0.0) return 0;
    return drawmodel::convert(static_cast<double>(maxRectW), canvasWidth, v);
}

NSInteger SADrawShapeGeometry::setOriginalPosY(NSInteger v) const {
    if (canvasHeight == 0.0) return 0;
    return drawmodel::convert(static_cast<double>(maxRectH), canvasHeight, v);
}

// MARK: - Points

SADrawPointModel::Ptr SADrawPointModel::model(NSInteger x, NSInteger y) {
    auto point = NSNew<SADrawPointModel>();
    point->x = x;
    point->y = y;
    return point;
}

// MARK: - Areas

SADrawAreaModel::Ptr SADrawAreaModel::model() { return NSNew<SADrawAreaModel>(); }

// Position and size are cut separately, so the far edge can land one point short: at half scale, x
// 101 and width 101 give 50 and 50, ending at 100, while device 202 maps to 101.
CGRect SADrawAreaModel::getAreaRects(CGRect r) const {
    return CGRectMake(getPosX(drawmodel::truncated(r.origin.x)), getPosY(drawmodel::truncated(r.origin.y)),
                      getPosX(drawmodel::truncated(r.size.width)), getPosY(drawmodel::truncated(r.size.height)));
}

CGRect SADrawAreaModel::setOriginalAreaRects(CGRect r) const {
    return CGRectMake(
        setOriginalPosX(drawmodel::truncated(r.origin.x)), setOriginalPosY(drawmodel::truncated(r.origin.y)),
        setOriginalPosX(drawmodel::truncated(r.size.width)), setOriginalPosY(drawmodel::truncated(r.size.height)));
}

const SADrawAreaModel::PointArray& SADrawAreaModel::pointArray() {
    // Created on first use, so callers may dereference the result. A copy of the returned pointer
    // still refers to the same vertex list.
    if (!_pointArray) _pointArray = std::make_shared<PointArray::element_type>();
    return _pointArray;
}

// Scales the vertices to canvas points when asked. Objects that are not points are left out, so
// the result can be shorter than the stored list.
NSArray SADrawAreaModel::getAreaPtArray() const {
    NSArray points;
    if (!_pointArray) return points;
    for (const auto& object : *_pointArray) {
        auto point = std::dynamic_pointer_cast<SADrawPointModel>(object);
        if (!point) continue;
        points.push_back(PlistValue::dictionary({{"x", getPosX(point->x)}, {"y", getPosY(point->y)}}));
    }
    return points;
}

SADrawAreaModel::Ptr SADrawAreaModel::copyWithZone() const {
    auto copy = NSNew<SADrawAreaModel>();
    static_cast<SADrawShapeGeometry&>(*copy) = *this;
    copy->areaName = areaName;
    copy->tag = tag;
    copy->areaLineColor = areaLineColor;
    copy->areaEditColor = areaEditColor;
    copy->areaFillColor = areaFillColor;
    // The copy shares the vertex list. setPointsFromCanvasPoints installs a new list rather than
    // editing the old one, so a copy taken at load keeps the loaded vertices; changing points in
    // place would alter both areas.
    copy->_pointArray = _pointArray;
    copy->type = type;
    copy->isSelect = isSelect;
    copy->rects = rects;
    copy->_loadedDeviceRects = _loadedDeviceRects;
    copy->_loadedCanvasRects = _loadedCanvasRects;
    copy->_loadedGeometry = _loadedGeometry;
    return copy;
}

CGRect SADrawAreaModel::deviceRects() const {
    // The loaded rectangle holds only while the canvas rectangle and the scale both match the
    // record, since the same canvas rectangle under another scale means another device area. An
    // area without a record is converted.
    if (_loadedDeviceRects && drawmodel::sameRect(rects, _loadedCanvasRects) &&
        drawmodel::sameGeometry(*this, _loadedGeometry))
        return *_loadedDeviceRects;
    return setOriginalAreaRects(rects);
}

// Returns true when the vertices were replaced, false when the report matches the points shown. At
// half scale a vertex at device x 101 is shown at 50; taking a reported 50 would store 100, so the
// unmoved case keeps 101.
bool SADrawAreaModel::setPointsFromCanvasPoints(const NSArray& canvasPoints) {
    auto next = std::make_shared<PointArray::element_type>();
    for (const auto& entry : canvasPoints) {
        if (!entry.isDictionary()) continue;
        next->push_back(SADrawPointModel::model(setOriginalPosX(drawmodel::truncated(entry["x"].doubleValue())),
                                                setOriginalPosY(drawmodel::truncated(entry["y"].doubleValue()))));
    }
    // The view shows the vertices at their drawmodel::truncated canvas points; reported back unmoved they stay as
    // loaded.
    NSArray shown = getAreaPtArray();
    // An empty list never counts as unmoved, so a first report is always taken. Equal sizes ensure
    // that each stored object has its shown point at the same index.
    bool unmoved = _pointArray && !_pointArray->empty() && shown.size() == _pointArray->size();
    if (unmoved) {
        size_t index = 0;
        for (const auto& entry : canvasPoints) {
            if (!entry.isDictionary()) continue;
            if (index >= shown.size() || entry["x"].doubleValue() != shown[index]["x"].doubleValue() ||
                entry["y"].doubleValue() != shown[index]["y"].doubleValue()) {
                unmoved = false;
                break;
            }
            ++index;
        }
        // The loop catches moved and extra points; a shorter report is caught here, as three
        // entries against four shown points leave index at 3.
        unmoved = unmoved && index == shown.size();
    }
    if (unmoved) return false;
    _pointArray = std::move(next);
    return true;
}

// MARK: - Lines

SADrawLineModel::Ptr SADrawLineModel::model() { return NSNew<SADrawLineModel>(); }

SADrawLineModel::Ptr SADrawLineModel::copyWithZone() const {
    auto copy = NSNew<SADrawLineModel>();
    static_cast<SADrawShapeGeometry&>(*copy) = *this;
    copy->tag = tag;
    copy->firstPoint = firstPoint;
    copy->otherPoint = otherPoint;
    copy->type = type;
    copy->nIvpCheckMode = nIvpCheckMode;
    copy->isSelectMode = isSelectMode;
    copy->isSelect = isSelect;
    copy->_loadedDeviceEnds = _loadedDeviceEnds;
    copy->_loadedCanvasEnds = _loadedCanvasEnds;
    copy->_loadedGeometry = _loadedGeometry;
    return copy;
}

// A line loaded without exactly two points has no recorded ends and fails this test, as does a
// line whose scale has changed.
bool SADrawLineModel::isAtLoadedEnds() const {
    return _loadedDeviceEnds && drawmodel::samePoint(firstPoint, _loadedCanvasEnds.first) &&
           drawmodel::samePoint(otherPoint, _loadedCanvasEnds.second) &&
           drawmodel::sameGeometry(*this, _loadedGeometry);
}

std::pair<CGPoint, CGPoint> SADrawLineModel::deviceEnds() const {
    // The ends are kept or converted as a pair: moving one end converts the other as well, which
    // can shift it by the lost fraction.
    if (isAtLoadedEnds()) return *_loadedDeviceEnds;
    auto device = [this](CGPoint p) {
        return CGPointMake(setOriginalPosX(drawmodel::truncated(p.x)), setOriginalPosY(drawmodel::truncated(p.y)));
    };
    return {device(firstPoint), device(otherPoint)};
}

// MARK: - The page's model

SADrawConfigViewModel::Ptr SADrawConfigViewModel::model() { return NSNew<SADrawConfigViewModel>(); }

SADrawShapeGeometry SADrawConfigViewModel::geometry() const {
    SADrawShapeGeometry g;
    g.canvasWidth = canvasWidth;
    g.canvasHeight = canvasHeight;
    g.maxRectW = maxRectW;
    g.maxRectH = maxRectH;
    return g;
}

void SADrawConfigViewModel::fetchDrawAreaInfoBlock(const FetchBlock& block) {
    if (mdetectDict) {
        const PlistValue settings(*mdetectDict);
        NSInteger maxRect = drawmodel::integerOf(settings, "maxRect");
        // A limit below 1 falls back to four areas.
        drawAreaMaxCount = maxRect >= 1 ? maxRect : 4;
        // The range must be set before the loop, because geometry() copies it into the areas made
        // there.
        maxRectW = drawmodel::integerOf(settings, "maxRectW");
        maxRectH = drawmodel::integerOf(settings, "maxRectH");
        const auto& rects = settings["rects"].arrayValue();
        for (size_t i = 0; i < rects.size(); ++i) {
            const auto& entry = rects[i];
            auto area = SADrawAreaModel::model();
            static_cast<SADrawShapeGeometry&>(*area) = geometry();
            area->tag = 100 + static_cast<NSInteger>(i);
            CGRect device = CGRectMake(drawmodel::integerOf(entry, "x"), drawmodel::integerOf(entry, "y"),
                                       drawmodel::integerOf(entry, "w"), drawmodel::integerOf(entry, "h"));
            area->rects = area->getAreaRects(device);
            // Records the device values together with the canvas values and scale they led to.
            // This has to follow the assignment of rects, or deviceRects would compare against the
            // wrong rectangle.
            area->_loadedDeviceRects = device;
            area->_loadedCanvasRects = area->rects;
            area->_loadedGeometry = *area;
            area->isSelect = i == 0;
            drawmodel::setShapeColors(*area);
            area->type = 0;
            _areaArray.push_back(area);
        }
    }
    // The block also gets true when there was no dictionary, so true does not mean that areas were
    // loaded.
    if (block) block(true);
}

void SADrawConfigViewModel::fetchDrawGroupInfoBlock(const FetchBlock& block) {
    // A reload starts from empty lists, so shapes added since but not written to the dictionary
    // are dropped.
    _areaArray.clear();
    _groupArray.clear();
    _lineArray.clear();
    if (perimeterDict) {
        const PlistValue settings(*perimeterDict);
        NSInteger maxRegion = drawmodel::integerOf(settings, "maxRegion");
        drawGroupMaxCount = maxRegion >= 1 ? maxRegion : 2;
        maxRectW = drawmodel::integerOf(settings, "maxRectW");
        maxRectH = drawmodel::integerOf(settings, "maxRectH");
        const auto& regions = settings["stRegion"].arrayValue();
        for (size_t i = 0; i < regions.size(); ++i) {
            const auto& entry = regions[i];
            const auto& points = entry["stPoints"].arrayValue();
            NSInteger type = drawmodel::integerOf(entry, "type");
            if (type == 1) {
                auto line = SADrawLineModel::model();
                static_cast<SADrawShapeGeometry&>(*line) = geometry();
                // With another number of points the line is still listed, but its ends keep their
                // defaults and nothing is recorded as loaded.
                if (points.size() == 2) {
                    CGPoint first = CGPointMake(drawmodel::integerOf(points.front(), "x"),
                                                drawmodel::integerOf(points.front(), "y"));
                    CGPoint other =
                        CGPointMake(drawmodel::integerOf(points.back(), "x"), drawmodel::integerOf(points.back(), "y"));
                    line->firstPoint = CGPointMake(line->getPosX(first.x), line->getPosY(first.y));
                    line->otherPoint = CGPointMake(line->getPosX(other.x), line->getPosY(other.y));
                    line->_loadedDeviceEnds = std::make_pair(first, other);
                    line->_loadedCanvasEnds = {line->firstPoint, line->otherPoint};
                    line->_loadedGeometry = *line;
                }
                // Tags follow the position in "stRegion", not a count per type: area, line, area
                // get 100, 201 and 102. A region of another type is skipped but still uses up its
                // number.
                line->tag = 200 + static_cast<NSInteger>(i);
                line->type = 1;
                line->nIvpCheckMode = drawmodel::integerOf(entry, "nIvpCheckMode");
                // A value outside 0 to 2 stays in nIvpCheckMode, while the line is marked as
                // having no direction chosen.
                line->isSelectMode = line->nIvpCheckMode >= 0 && line->nIvpCheckMode <= 2;
                line->isSelect = i == 0;
                // Both lists hold the same object, so an edit through one shows in the other. What
                // is saved, and in which order, depends on _groupArray alone.
                _groupArray.push_back(line);
                _lineArray.push_back(line);
            } else if (type == 0) {
                auto area = SADrawAreaModel::model();
                static_cast<SADrawShapeGeometry&>(*area) = geometry();
                // This pointer refers to the area's own list, so the pushes below fill the area.
                // The vertices stay in device units, which is why an area needs no separate record
                // of its loaded points.
                auto vertices = area->pointArray();
                for (const auto& point : points)
                    vertices->push_back(
                        SADrawPointModel::model(drawmodel::integerOf(point, "x"), drawmodel::integerOf(point, "y")));
                area->type = 0;
                area->tag = 100 + static_cast<NSInteger>(i);
                area->isSelect = i == 0;
                drawmodel::setShapeColors(*area);
                _groupArray.push_back(area);
                _areaArray.push_back(area);
            }
        }
    }
    if (block) block(true);
}

SADrawConfigViewModel::Dictionary SADrawConfigViewModel::getPerimeterDict() {
    PlistValue regions = PlistValue::array();
    for (const auto& shape : _groupArray) {
        if (auto area = std::dynamic_pointer_cast<SADrawAreaModel>(shape)) {
            PlistValue points = PlistValue::array();
            // Vertices are already in device units and go out as stored, without scaling.
            for (const auto& object : *area->pointArray()) {
                if (auto point = std::dynamic_pointer_cast<SADrawPointModel>(object))
                    points.append(PlistValue::dictionary({{"x", point->x}, {"y", point->y}}));
            }
            // The area model holds no direction, so 0 is written whatever the dictionary had.
            regions.append(PlistValue::dictionary({{"type", area->type}, {"nIvpCheckMode", 0}, {"stPoints", points}}));
        } else if (auto line = std::dynamic_pointer_cast<SADrawLineModel>(shape)) {
            // An unmoved line gives back its exact loaded ends here, so saving again does not make
            // it drift.
            auto [first, other] = line->deviceEnds();
            PlistValue points = PlistValue::array(
                {PlistValue::dictionary({{"x", drawmodel::truncated(first.x)}, {"y", drawmodel::truncated(first.y)}}),
                 PlistValue::dictionary({{"x", drawmodel::truncated(other.x)}, {"y", drawmodel::truncated(other.y)}})});
            regions.append(PlistValue::dictionary(
                {{"type", line->type}, {"nIvpCheckMode", line->nIvpCheckMode}, {"stPoints", points}}));
        }
    }
    // "stRegion" is replaced inside the held dictionary, whose other keys stay, and that same
    // dictionary is returned. A caller that may need the former regions must keep them before this
    // call.
    if (!perimeterDict) perimeterDict = std::make_shared<NSDictionary>();
    (*perimeterDict)["stRegion"] = regions;
    return perimeterDict;
}

// MARK: - New shapes

bool SADrawConfigViewModel::hasShapeWithTag(NSInteger tag) const {
    // An object of neither type gives an empty optional, which compares unequal to any tag.
    auto tagOf = [](const std::shared_ptr<NSObject>& shape) -> std::optional<NSInteger> {
        if (auto area = std::dynamic_pointer_cast<SADrawAreaModel>(shape)) return area->tag;
        if (auto line = std::dynamic_pointer_cast<SADrawLineModel>(shape)) return line->tag;
        return std::nullopt;
    };
    for (const auto& shape : _groupArray)
        if (tagOf(shape) == tag) return true;
    // These lists are searched too, because a loaded shape taken out of _groupArray can still be
    // held here and keep its tag in use.
    for (const auto& area : _areaArray)
        if (area && area->tag == tag) return true;
    for (const auto& line : _lineArray)
        if (line && line->tag == tag) return true;
    return false;
}

NSInteger SADrawConfigViewModel::freeTagFrom(NSInteger from) const {
    // With areas 100, 101 and 102 loaded, removing the first from _groupArray leaves a count of
    // two; the search starts at 102, finds it held and returns 103.
    NSInteger tag = from;
    while (hasShapeWithTag(tag)) ++tag;
    return tag;
}

void SADrawConfigViewModel::addDefaultArea() {
    auto area = SADrawAreaModel::model();
    static_cast<SADrawShapeGeometry&>(*area) = geometry();
    area->tag = findMaxTag();
    drawmodel::setShapeColors(*area);
    // The other areas keep their selection; setDefaultAreaSelect has to run first if the new one
    // is to be the only one selected.
    area->isSelect = true;
    area->type = 0;
    _areaArray.push_back(area);
}

void SADrawConfigViewModel::setDefaultAreaSelect() {
    for (const auto& area : _areaArray)
        if (area) area->isSelect = false;
}

// Counted from the number of shapes as the device's tools do, but moved on past any tag still held: after a
// removal "100 + count" can be the tag of a shape on screen (or of a loaded one the page keeps as reference).
void SADrawConfigViewModel::addDefaultGroupArea() {
    auto area = SADrawAreaModel::model();
    area->tag = freeTagFrom(100 + static_cast<NSInteger>(_groupArray.size()));
    drawmodel::setShapeColors(*area);
    area->isSelect = true;
    area->type = 0;
    _groupArray.push_back(area);
}

void SADrawConfigViewModel::addDefaultGroupLine() {
    auto line = SADrawLineModel::model();
    line->type = 1;
    // The count covers areas and lines together: with one of each held, the search for a new
    // line's tag starts at 202.
    line->tag = freeTagFrom(200 + static_cast<NSInteger>(_groupArray.size()));
    line->isSelect = true;
    _groupArray.push_back(line);
}

// Clears the selection of areas and lines alike, since both share one list and a new shape is
// added already selected.
void SADrawConfigViewModel::setDefaultGroupSelect() {
    for (const auto& shape : _groupArray) {
        if (auto area = std::dynamic_pointer_cast<SADrawAreaModel>(shape)) area->isSelect = false;
        else if (auto line = std::dynamic_pointer_cast<SADrawLineModel>(shape)) line->isSelect = false;
    }
}

int SADrawConfigViewModel::findMaxTag() const {
    if (_areaArray.empty()) return 100;
    // The minimum stands for "no area seen", so a list of null entries gives 100 like an empty
    // one. Otherwise the result is one past the highest tag: 100, 101 and 103 give 104, and the
    // gap at 102 is not reused.
    NSInteger most = std::numeric_limits<NSInteger>::min();
    for (const auto& area : _areaArray)
        if (area) most = std::max(most, area->tag);
    return most == std::numeric_limits<NSInteger>::min() ? 100 : static_cast<int>(most + 1);
}

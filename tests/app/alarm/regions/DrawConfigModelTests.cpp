// The cloud drawing pages' geometry model: conversions as numbers, the two fetches, the perimeter dictionary,
// new shapes with tags no shape of the page holds, copies, and untouched shapes going back with their loaded
// device values.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "alarm/regions/SADrawConfigViewModel.h"
#include "support/GeometryPrinters.h"

// Named as a whole: sources compile sixteen to a file.
namespace DrawConfigModelTests {

namespace {

// A failed parse is reported through EXPECT because ASSERT needs a function returning void. The
// value is returned regardless, so the checks of the calling test still run.
PlistValue json(const std::string& text) {
    auto parsed = NSJSONSerialization::JSONObjectWithData(std::string_view(text));
    EXPECT_TRUE(parsed.isDictionary() || parsed.isArray()) << text;
    return parsed;
}

// Makes a new dictionary for each call. That matters because getPerimeterDict writes into the
// dictionary the model holds, which must not be shared between tests.
SADrawConfigViewModel::Dictionary dictOf(const std::string& text) {
    return std::make_shared<NSDictionary>(json(text).dictionaryValue());
}

// The canvas is in view points and the range in device units. Every conversion scales between the
// two, width for x and height for y, so a shape without these four values converts to 0.
SADrawShapeGeometry geometryOf(double canvasW, double canvasH, NSInteger rangeW, NSInteger rangeH) {
    SADrawShapeGeometry g;
    g.canvasWidth = canvasW;
    g.canvasHeight = canvasH;
    g.maxRectW = rangeW;
    g.maxRectH = rangeH;
    return g;
}

// Fetches once and checks the block ran exactly once, synchronously, with YES.
void fetchArea(SADrawConfigViewModel& model) {
    // The counter is read right after the call returns, so a block that ran later, twice or not at
    // all fails the check.
    int calls = 0;
    model.fetchDrawAreaInfoBlock([&](bool ok) {
        ++calls;
        EXPECT_TRUE(ok);
    });
    EXPECT_EQ(calls, 1);
}

void fetchGroup(SADrawConfigViewModel& model) {
    int calls = 0;
    model.fetchDrawGroupInfoBlock([&](bool ok) {
        ++calls;
        EXPECT_TRUE(ok);
    });
    EXPECT_EQ(calls, 1);
}

// The group list holds areas and lines as plain objects, so the type is found by casting. An
// object of neither class gives -1, which no shape in these tests uses as its tag.
NSInteger tagOf(const std::shared_ptr<NSObject>& shape) {
    if (auto area = std::dynamic_pointer_cast<SADrawAreaModel>(shape)) return area->tag;
    if (auto line = std::dynamic_pointer_cast<SADrawLineModel>(shape)) return line->tag;
    return -1;
}

// Same casting as tagOf; an object of another class counts as not selected.
bool isSelected(const std::shared_ptr<NSObject>& shape) {
    if (auto area = std::dynamic_pointer_cast<SADrawAreaModel>(shape)) return area->isSelect;
    if (auto line = std::dynamic_pointer_cast<SADrawLineModel>(shape)) return line->isSelect;
    return false;
}

}  // namespace

TEST(DrawConfigModel, ConversionsTruncateWithTheQuotientFirstAndClampNothing) {
    // PosX and PosY go from device units to canvas points, OrigX and OrigY the other way.
    enum Op { PosX, PosY, OrigX, OrigY };
    struct Case {
        double canvasW, canvasH;
        NSInteger rangeW, rangeH;
        Op op;
        NSInteger v, expected;
    };
    // To the canvas: 600 / 1000 x 333 = 199.8, cut to 199. Back: 1000 / 600 x 199 = 331.67, cut to
    // 331, so a round trip loses up to a few units. Height has its own factor: 400 / 500 x 333 =
    // 266.4 gives 266, and 500 / 400 x 266 = 332.5 gives 332. A zero canvas or range gives 0 in
    // either direction instead of a division by zero.
    const Case cases[] = {
        {600, 400, 1000, 1000, PosX, 333, 199},
        {600, 400, 1000, 1000, OrigX, 199, 331},
        {600, 400, 1000, 1000, PosX, -5, -3},
        {600, 400, 1000, 1000, OrigX, 600, 1000},
        {600, 400, 1000, 1000, PosX, 2000, 1200},    // outside the range: in proportion
        {600, 400, 1000, 1000, OrigX, -601, -1001},  // negative: toward zero
        {600, 400, 1000, 500, PosY, 333, 266},
        {600, 400, 1000, 500, OrigY, 266, 332},
        {49, 49, 3, 3, PosX, 15, 244},  // 49 / 3 × 15 is 244.99…; 49 × 15 / 3 would be 245
        {49, 49, 3, 3, PosY, 15, 244},
        {0, 400, 1000, 1000, PosX, 333, 0},
        {0, 400, 1000, 1000, OrigX, 333, 0},
        {600, 400, 0, 1000, PosX, 333, 0},
        {600, 400, 0, 1000, OrigX, 333, 0},
        {600, 0, 1000, 1000, PosY, 333, 0},
        {600, 0, 1000, 1000, OrigY, 333, 0},
        {600, 400, 1000, 0, PosY, 333, 0},
        {600, 400, 1000, 0, OrigY, 333, 0},
    };
    for (const auto& c : cases) {
        SADrawShapeGeometry g = geometryOf(c.canvasW, c.canvasH, c.rangeW, c.rangeH);
        auto area = SADrawAreaModel::model();
        auto line = SADrawLineModel::model();
        // Assigning through the base type copies only the geometry part and leaves the shape's own
        // fields, such as its tag, as they were.
        static_cast<SADrawShapeGeometry&>(*area) = g;
        static_cast<SADrawShapeGeometry&>(*line) = g;
        // The casts give the list one element type, so the same table runs over both shape
        // classes, which take their conversions from the common base.
        for (const SADrawShapeGeometry* shape :
             {static_cast<SADrawShapeGeometry*>(area.get()), static_cast<SADrawShapeGeometry*>(line.get())}) {
            NSInteger got = c.op == PosX    ? shape->getPosX(c.v)
                            : c.op == PosY  ? shape->getPosY(c.v)
                            : c.op == OrigX ? shape->setOriginalPosX(c.v)
                                            : shape->setOriginalPosY(c.v);
            EXPECT_EQ(got, c.expected) << "op " << c.op << " of " << c.v << " on canvas " << c.canvasW << "x"
                                       << c.canvasH << ", range " << c.rangeW << "x" << c.rangeH;
        }
    }
}

TEST(DrawConfigModel, RectanglesTruncateEachMemberThenConvertLengthsLikeOrigins) {
    auto area = SADrawAreaModel::model();
    // Canvas and range are equal, so the factor is 1 and only the truncation shows: 10.9 becomes
    // 10 and 99.9 becomes 99 in both directions.
    static_cast<SADrawShapeGeometry&>(*area) = geometryOf(600, 600, 600, 600);
    EXPECT_EQ(area->getAreaRects(CGRectMake(10.9, 0, 99.9, 50)), CGRectMake(10, 0, 99, 50));
    EXPECT_EQ(area->setOriginalAreaRects(CGRectMake(10.9, 0, 99.9, 50)), CGRectMake(10, 0, 99, 50));

    static_cast<SADrawShapeGeometry&>(*area) = geometryOf(600, 300, 1000, 1000);
    // Horizontally 0.6 x 333 = 199.8 and 0.6 x 500 = 300; vertically 0.3 x 333 = 99.9 and 0.3 x
    // 1000 = 300. Width and height are scaled by themselves, not as the distance between two
    // converted edges.
    EXPECT_EQ(area->getAreaRects(CGRectMake(333, 333, 500, 1000)), CGRectMake(199, 99, 300, 300));
    // The way back gives 331 and 330 for the origin, not 333, while 300 and 300 return exactly to
    // 500 and 1000. Only values that were cut on the way out drift.
    EXPECT_EQ(area->setOriginalAreaRects(CGRectMake(199, 99, 300, 300)), CGRectMake(331, 330, 500, 1000));
}

TEST(DrawConfigModel, VertexDictionariesForTheViewSkipOtherObjects) {
    auto area = SADrawAreaModel::model();
    static_cast<SADrawShapeGeometry&>(*area) = geometryOf(600, 300, 1000, 1000);
    // Asking for the view's points on a new area, before pointArray has been touched, is allowed
    // and gives an empty list.
    EXPECT_TRUE(area->getAreaPtArray().empty());
    ASSERT_TRUE(area->pointArray()) << "created on first access";
    area->pointArray()->push_back(SADrawPointModel::model(333, 500));
    // A foreign object between two vertices is left out of the result, so positions in the result
    // need not match positions in pointArray: points[1] below is the third element.
    area->pointArray()->push_back(NSNew<NSObject>());
    area->pointArray()->push_back(SADrawPointModel::model(1000, 0));
    NSArray points = area->getAreaPtArray();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], json(R"({"x": 199, "y": 150})"));
    EXPECT_EQ(points[1], json(R"({"x": 600, "y": 0})"));
    // The view gets whole numbers, not doubles that happen to have no fraction.
    EXPECT_TRUE(points[0]["x"].isInteger());
}

TEST(DrawConfigModel, MotionFetchLimitsTagsSelectionAndRectangles) {
    struct Case {
        const char* maxRect;  // JSON value, or nullptr for a missing key
        NSInteger expected;
    };
    // A missing, zero or negative limit falls back to 4. Numeric text is read as its number and a
    // fraction is cut, so 2.9 allows 2.
    const Case limits[] = {{nullptr, 4}, {"0", 4}, {"-2", 4}, {"3", 3}, {"1", 1}, {"\"3\"", 3}, {"2.9", 2}};
    for (const auto& c : limits) {
        std::string text = R"({"maxRectW": 1000, "maxRectH": 1000)";
        if (c.maxRect) text += std::string(R"(, "maxRect": )") + c.maxRect;
        text += "}";
        auto model = SADrawConfigViewModel::model();
        model->mdetectDict = dictOf(text);
        fetchArea(*model);
        EXPECT_EQ(model->drawAreaMaxCount, c.expected) << text;
        EXPECT_TRUE(model->areaArray().empty());
    }

    auto model = SADrawConfigViewModel::model();
    // The canvas has to be set before the fetch, because the fetch converts the rectangles to
    // canvas points while it builds the areas.
    model->canvasWidth = 600;
    model->canvasHeight = 300;
    // Numbers arrive partly as text and partly with a fraction. In the third rectangle "10" reads
    // as 10 and becomes 6, while 20.7 is cut to 20 before the factor 0.3 makes it 6.
    model->mdetectDict = dictOf(R"({"maxRect": 4, "maxRectW": 1000, "maxRectH": "1000", "rects": [
        {"x": 333, "y": 100, "w": 500, "h": 200}, {"x": 0, "y": 0, "w": 1000, "h": 1000},
        {"x": "10", "y": 20.7, "w": 30, "h": 40}]})");
    fetchArea(*model);
    EXPECT_EQ(model->maxRectW, 1000);
    EXPECT_EQ(model->maxRectH, 1000);
    ASSERT_EQ(model->areaArray().size(), 3u);
    const std::vector<CGRect> shown = {CGRectMake(199, 30, 300, 60), CGRectMake(0, 0, 600, 300),
                                       CGRectMake(6, 6, 18, 12)};
    for (size_t i = 0; i < 3; ++i) {
        const auto& area = model->areaArray()[i];
        // Tags count up from 100 by position in the list, and only the first rectangle starts
        // selected.
        EXPECT_EQ(area->tag, NSInteger(100 + i));
        EXPECT_EQ(area->isSelect, i == 0);
        EXPECT_EQ(area->rects, shown[i]) << i;
        EXPECT_EQ(area->type, 0);
        EXPECT_EQ(area->areaName, "");
        // Each area carries its own copy of the model's canvas and range, which it needs for
        // converting itself back later.
        EXPECT_EQ(area->canvasWidth, 600);
        EXPECT_EQ(area->maxRectH, 1000);
        // Line, edit and fill colour start out as the same opaque blue.
        for (const auto& color : {area->areaLineColor, area->areaEditColor, area->areaFillColor}) {
            ASSERT_TRUE(color);
            CGFloat r, g, b, a;
            ASSERT_TRUE(color->getRed(&r, &g, &b, &a));
            EXPECT_DOUBLE_EQ(r, 70 / 255.0);
            EXPECT_DOUBLE_EQ(g, 178 / 255.0);
            EXPECT_DOUBLE_EQ(b, 1.0);
            EXPECT_DOUBLE_EQ(a, 1.0);
        }
    }
    // Nothing clears the list between motion fetches, so a second one doubles it from 3 to 6. The
    // perimeter fetch differs: it starts from empty lists.
    fetchArea(*model);
    EXPECT_EQ(model->areaArray().size(), 6u) << "the motion fetch appends";
}

TEST(DrawConfigModel, FetchesWithoutSettingsGiveNoShapesAndKeepTheLimits) {
    auto model = SADrawConfigViewModel::model();
    // Without a dictionary the fetch still calls its block with YES, as the helper checks. The
    // limits keep the 0 they start with; the fallbacks of 4 and 2 apply only when a dictionary is
    // there.
    fetchArea(*model);
    fetchGroup(*model);
    EXPECT_EQ(model->drawAreaMaxCount, 0);
    EXPECT_EQ(model->drawGroupMaxCount, 0);
    EXPECT_TRUE(model->areaArray().empty());
    EXPECT_TRUE(model->groupArray().empty());

    model->perimeterDict = dictOf(R"({"maxRegion": 3, "maxRectW": 100, "maxRectH": 100,
        "stRegion": [{"type": 0, "stPoints": [{"x": 1, "y": 2}]}]})");
    fetchGroup(*model);
    ASSERT_EQ(model->groupArray().size(), 1u);
    // Taking the settings away after a successful fetch empties the shape lists but leaves the
    // limits and the range at their last loaded values, 3 and 100.
    model->perimeterDict.reset();
    fetchGroup(*model);
    EXPECT_TRUE(model->groupArray().empty()) << "the perimeter fetch empties its lists first";
    EXPECT_TRUE(model->areaArray().empty());
    EXPECT_EQ(model->drawGroupMaxCount, 3);
    EXPECT_EQ(model->maxRectW, 100);
}

TEST(DrawConfigModel, MalformedEntriesReadAsEmptyDictionariesWithoutFailing) {
    auto model = SADrawConfigViewModel::model();
    model->canvasWidth = 600;
    model->canvasHeight = 300;
    // Each field is wrong in its own way: null counts as a missing limit and gives 4, and text
    // without a number reads as 0. List entries that are not dictionaries are kept as shapes, so
    // the count stays 3 and later tags keep their positions.
    model->mdetectDict = dictOf(R"({"maxRect": null, "maxRectW": "abc", "maxRectH": 1e30,
        "rects": [null, "text", {"x": null, "y": [1], "w": {}, "h": "12abc"}]})");
    fetchArea(*model);
    EXPECT_EQ(model->drawAreaMaxCount, 4);
    EXPECT_EQ(model->maxRectW, 0);
    ASSERT_EQ(model->areaArray().size(), 3u);
    for (const auto& area : model->areaArray()) EXPECT_EQ(area->rects, CGRectZero) << "range width 0";

    // A region value that is not a list is treated as an empty one.
    model->perimeterDict = dictOf(R"({"maxRectW": 1000, "maxRectH": 1000, "stRegion": "oops"})");
    fetchGroup(*model);
    EXPECT_TRUE(model->groupArray().empty());
    // An entry without a readable type is taken as type 0, an area. The line's two points are not
    // dictionaries, yet they still count as two, so its ends are read as zeros instead of being
    // refused. The last area likewise keeps two corners.
    model->perimeterDict = dictOf(R"({"maxRectW": 1000, "maxRectH": 1000, "stRegion": [
        null, {"type": 1, "stPoints": [null, 7]}, {"type": 0, "stPoints": "none"}, {"type": 0, "stPoints": [1, {}]}]})");
    fetchGroup(*model);
    ASSERT_EQ(model->groupArray().size(), 4u) << "an entry that is not a dictionary reads as an area of no corners";
    auto line = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray()[1]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->otherPoint, CGPointMake(0, 0));
    auto last = std::dynamic_pointer_cast<SADrawAreaModel>(model->groupArray()[3]);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->pointArray()->size(), 2u);
    // Each of the four shapes is written back, including those made from malformed entries.
    EXPECT_EQ(model->getPerimeterDict()->at("stRegion").count(), 4u);
}

TEST(DrawConfigModel, PerimeterFetchOfALineThenAnArea) {
    auto model = SADrawConfigViewModel::model();
    model->canvasWidth = 600;
    model->canvasHeight = 300;
    model->perimeterDict = dictOf(R"({"maxRectW": 1000, "maxRectH": 1000, "stRegion": [
        {"type": 1, "nIvpCheckMode": 2, "stPoints": [{"x": 333, "y": 100}, {"x": 667, "y": 900}]},
        {"type": 0, "nIvpCheckMode": 0, "stPoints": [{"x": 10, "y": 20}, {"x": 300, "y": 20}, {"x": 300, "y": 400}]}
    ]})");
    fetchGroup(*model);
    EXPECT_EQ(model->drawGroupMaxCount, 2) << "no maxRegion";
    ASSERT_EQ(model->groupArray().size(), 2u);
    auto line = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray()[0]);
    auto area = std::dynamic_pointer_cast<SADrawAreaModel>(model->groupArray()[1]);
    ASSERT_TRUE(line);
    ASSERT_TRUE(area);
    // The base is 200 for a line and 100 for an area, plus the entry's position in stRegion over
    // both kinds. That is why the area at position 1 gets 101 and not 100.
    EXPECT_EQ(line->tag, 200);
    EXPECT_TRUE(line->isSelect);
    EXPECT_EQ(line->type, 1);
    EXPECT_EQ(line->nIvpCheckMode, 2);
    EXPECT_TRUE(line->isSelectMode);
    // Line ends are converted during the fetch: 0.6 x 333 = 199.8 gives 199, and 0.6 x 667 = 400.2
    // gives 400. An area's vertices are not; they are converted only when getAreaPtArray is asked
    // for them.
    EXPECT_EQ(line->firstPoint, CGPointMake(199, 30));
    EXPECT_EQ(line->otherPoint, CGPointMake(400, 270));
    EXPECT_EQ(area->tag, 101);
    EXPECT_FALSE(area->isSelect);
    ASSERT_EQ(area->pointArray()->size(), 3u);
    auto third = std::dynamic_pointer_cast<SADrawPointModel>(area->pointArray()->at(2));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->x, 300) << "vertices stay in device units";
    EXPECT_EQ(third->y, 400);
    ASSERT_EQ(model->lineArray().size(), 1u);
    // The separate line and area lists hold the same objects as the group list, so an edit made
    // through one is seen through the other.
    EXPECT_EQ(model->lineArray()[0], line);
    ASSERT_EQ(model->areaArray().size(), 1u);
    EXPECT_EQ(model->areaArray()[0], area);
}

TEST(DrawConfigModel, PerimeterFetchSkipsOtherTypesAndNeedsTwoPointsForALine) {
    auto model = SADrawConfigViewModel::model();
    model->canvasWidth = 600;
    model->canvasHeight = 300;
    // The entries cover an unknown type, an area of a single corner, lines of three and of one
    // point, and a line whose type and mode are given as text.
    model->perimeterDict = dictOf(R"({"maxRegion": 5, "maxRectW": 1000, "maxRectH": 1000, "stRegion": [
        {"type": 2, "stPoints": []},
        {"type": 0, "stPoints": [{"x": 1, "y": 1}]},
        {"type": 1, "nIvpCheckMode": 3, "stPoints": [{"x": 500, "y": 500}, {"x": 1, "y": 1}, {"x": 600, "y": 600}]},
        {"type": 1, "nIvpCheckMode": -1, "stPoints": [{"x": 500, "y": 500}]},
        {"type": "1", "nIvpCheckMode": "1", "stPoints": [{"x": 0, "y": 0}, {"x": 1000, "y": 1000}]}
    ]})");
    fetchGroup(*model);
    EXPECT_EQ(model->drawGroupMaxCount, 5);
    ASSERT_EQ(model->groupArray().size(), 4u);
    std::vector<NSInteger> tags;
    for (const auto& shape : model->groupArray()) {
        tags.push_back(tagOf(shape));
        EXPECT_FALSE(isSelected(shape)) << "index 0 was skipped, so nothing is selected";
    }
    // A skipped entry still uses up its position, so the tags start at 101. Selection goes by the
    // same position 0, which here belongs to no shape.
    EXPECT_EQ(tags, (std::vector<NSInteger>{101, 202, 203, 204}));
    auto three = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray()[1]);
    auto one = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray()[2]);
    auto text = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray()[3]);
    ASSERT_TRUE(three && one && text);
    // A line takes its ends only from exactly two points. With three or one, both ends stay at
    // zero, although the first point given was (500, 500).
    EXPECT_EQ(three->firstPoint, CGPointMake(0, 0));
    EXPECT_EQ(three->otherPoint, CGPointMake(0, 0));
    EXPECT_EQ(one->firstPoint, CGPointMake(0, 0));
    // Modes 3 and -1 leave the flag off, and 1 below turns it on, as 2 does in the test above.
    EXPECT_FALSE(three->isSelectMode);
    EXPECT_FALSE(one->isSelectMode);
    EXPECT_TRUE(text->isSelectMode);
    EXPECT_EQ(text->otherPoint, CGPointMake(600, 300));

    // Only shapes in the group list are written, so the entry of type 2 is gone and positions move
    // down by one: regions[1] is the three-point line.
    auto saved = model->getPerimeterDict();
    const PlistValue regions = (*saved)["stRegion"];
    ASSERT_EQ(regions.count(), 4u);
    EXPECT_EQ(regions[1]["nIvpCheckMode"].integerValue(), 3) << "an unknown direction goes back as loaded";
    EXPECT_EQ(regions[2]["nIvpCheckMode"].integerValue(), -1);
}

TEST(DrawConfigModel, PerimeterDictionaryOfAMixedListKeepsTheOtherKeys) {
    auto model = SADrawConfigViewModel::model();
    model->perimeterDict = dictOf(R"({"maxRegion": 4, "pTask": {"a": 1}, "stRegion": [{"type": 0}]})");
    auto before = model->perimeterDict;
    // The region list is rebuilt from the model's shapes. No fetch has run here, so there are none
    // and the stored region is replaced by an empty list. Callers that want to keep stored regions
    // have to fetch before they ask for the dictionary.
    EXPECT_EQ(model->getPerimeterDict(), before) << "the same dictionary, written in place";
    EXPECT_EQ(PlistValue(*before), json(R"({"maxRegion": 4, "pTask": {"a": 1}, "stRegion": []})"));

    model->maxRectW = 1000;
    model->maxRectH = 1000;
    model->addDefaultGroupArea();
    auto area = std::dynamic_pointer_cast<SADrawAreaModel>(model->groupArray().back());
    // A foreign object among the vertices is passed over when the dictionary is written, as it is
    // when points are made for the view.
    area->setPointArray(
        std::make_shared<SADrawAreaModel::PointArray::element_type>(SADrawAreaModel::PointArray::element_type{
            SADrawPointModel::model(1, 2), NSNew<NSObject>(), SADrawPointModel::model(3, 4)}));
    model->addDefaultGroupLine();
    auto line = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray().back());
    // The new line does not get its conversion values from the model, so they are set here;
    // without them its ends would be written as 0.
    static_cast<SADrawShapeGeometry&>(*line) = geometryOf(600, 300, 1000, 1000);
    // Points are cut to whole numbers before they are scaled. 199.9 becomes 199 and then 331,
    // where scaling first would give 333; 30.5 becomes 30 and then 100. -0.5 is cut to 0.
    line->firstPoint = CGPointMake(199.9, 30.5);
    line->otherPoint = CGPointMake(-0.5, 300);
    line->nIvpCheckMode = 1;
    // An object that is neither area nor line is left out of the region list, so two regions are
    // written for three objects.
    model->groupArray().push_back(NSNew<NSObject>());
    model->getPerimeterDict();
    // The area's vertices go out exactly as stored, since they are already device units; only the
    // line's ends are converted. Keys other than stRegion are left as they were.
    EXPECT_EQ(PlistValue(*before), json(R"({"maxRegion": 4, "pTask": {"a": 1}, "stRegion": [
        {"type": 0, "nIvpCheckMode": 0, "stPoints": [{"x": 1, "y": 2}, {"x": 3, "y": 4}]},
        {"type": 1, "nIvpCheckMode": 1, "stPoints": [{"x": 331, "y": 100}, {"x": 0, "y": 1000}]}]})"));
    EXPECT_TRUE((*before)["stRegion"][1]["stPoints"][0]["x"].isInteger());
}

TEST(DrawConfigModel, NewShapesAndTheirTags) {
    auto model = SADrawConfigViewModel::model();
    // With no rectangles the next tag is the base of 100.
    EXPECT_EQ(model->findMaxTag(), 100);
    model->maxRectW = 1000;
    model->canvasWidth = 600;
    model->addDefaultArea();
    ASSERT_EQ(model->areaArray().size(), 1u);
    auto first = model->areaArray()[0];
    EXPECT_EQ(first->tag, 100);
    EXPECT_TRUE(first->isSelect);
    EXPECT_EQ(first->rects, CGRectZero);
    EXPECT_EQ(first->maxRectW, 1000);
    EXPECT_EQ(first->canvasWidth, 600);
    ASSERT_TRUE(first->areaFillColor);
    // Tags are changed by hand so that the highest one is not on the last rectangle. The result
    // below is 105 + 1 = 106, so it follows the largest tag and neither the count nor the last
    // element.
    first->tag = 105;
    model->addDefaultArea();
    model->areaArray().back()->tag = 101;
    EXPECT_EQ(model->findMaxTag(), 106) << "tags 105 and 101";
    model->setDefaultAreaSelect();
    for (const auto& area : model->areaArray()) EXPECT_FALSE(area->isSelect);

    model->addDefaultGroupArea();
    model->addDefaultGroupLine();
    ASSERT_EQ(model->groupArray().size(), 2u);
    auto area = std::dynamic_pointer_cast<SADrawAreaModel>(model->groupArray()[0]);
    auto line = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray()[1]);
    ASSERT_TRUE(area && line);
    // A group area is numbered from the group list, so tags in the rectangle list have no
    // influence on it.
    EXPECT_EQ(area->tag, 100) << "100 + 0 shapes; the rectangles of this model hold 105 and 101";
    EXPECT_EQ(area->canvasWidth, 0) << "the page sets a group area's range and canvas";
    EXPECT_TRUE(area->pointArray()->empty());
    // One shape is already in the group, so the line gets 200 + 1.
    EXPECT_EQ(line->tag, 201);
    EXPECT_EQ(line->type, 1);
    model->addDefaultGroupArea();
    EXPECT_EQ(std::dynamic_pointer_cast<SADrawAreaModel>(model->groupArray()[2])->tag, 102)
        << "100 + the two shapes before it";
    EXPECT_TRUE(line->isSelect);
    EXPECT_FALSE(line->isSelectMode);
    EXPECT_EQ(line->nIvpCheckMode, 0);
    // Clears the selection of both kinds of shape, so nothing stays selected when the page then
    // picks one.
    model->setDefaultGroupSelect();
    EXPECT_FALSE(area->isSelect);
    EXPECT_FALSE(line->isSelect);
}

TEST(DrawConfigModel, GroupTagsOfAFreshPageCountFromTheShapes) {
    auto model = SADrawConfigViewModel::model();
    model->addDefaultGroupLine();
    model->addDefaultGroupArea();
    model->addDefaultGroupLine();
    std::vector<NSInteger> tags;
    for (const auto& shape : model->groupArray()) tags.push_back(tagOf(shape));
    // The offset is the number of shapes of both kinds already present: 0, 1 and 2. Each kind has
    // its own base but not its own counter.
    EXPECT_EQ(tags, (std::vector<NSInteger>{200, 101, 202}));
}

// After a removal "100/200 + count" is the tag of a shape still on the page; the page would then find and edit
// the wrong shape's view.
TEST(DrawConfigModel, ANewShapeAfterARemovalTakesATagNoShapeHolds) {
    auto model = SADrawConfigViewModel::model();
    model->perimeterDict = dictOf(R"({"maxRegion": 4, "stRegion": [
        {"type": 0, "stPoints": [{"x": 1, "y": 1}]}, {"type": 0, "stPoints": [{"x": 2, "y": 2}]},
        {"type": 1, "stPoints": [{"x": 0, "y": 0}, {"x": 5, "y": 5}]}, {"type": 1, "stPoints": []}]})");
    // The fetch hands out 100, 101, 202 and 203.
    fetchGroup(*model);
    // A reference, not a copy: the erasures below act on the model's own list, and shapes added by
    // the model show up here.
    auto& group = model->groupArray();
    group.erase(group.begin());  // area 100 removed: areas 101, lines 202 and 203 stay
    // Three shapes are left, so the new area starts from 100 + 3 = 103, which nobody holds.
    model->addDefaultGroupArea();
    EXPECT_NE(tagOf(group.back()), 101) << "100 + 3 shapes is free, but check 101 is not reused either way";
    group.erase(group.begin() + 1);  // line 202 removed
    group.erase(group.begin() + 1);  // line 203 removed: [101, new area]
    // Two shapes are left, so the count suggests 202. No shape in the list holds it any more, but
    // it came from a loaded line, and loaded tags are to be avoided as well as present ones.
    model->addDefaultGroupLine();
    std::set<NSInteger> seen;
    // insert reports false in second when the tag is already in the set, which is how a repeat is
    // found.
    for (const auto& shape : group) EXPECT_TRUE(seen.insert(tagOf(shape)).second) << tagOf(shape);
    EXPECT_FALSE(seen.count(202)) << "202 is the tag of a loaded line the page keeps as reference";

    // The case that collides without care: [area 100, area 101], the first removed, one added.
    auto small = SADrawConfigViewModel::model();
    small->addDefaultGroupArea();
    small->addDefaultGroupArea();
    small->groupArray().erase(small->groupArray().begin());
    // One shape, 101, is left, and 100 + 1 would be its tag again, so the new area moves on to
    // 102.
    small->addDefaultGroupArea();
    EXPECT_EQ(tagOf(small->groupArray()[0]), 101);
    EXPECT_EQ(tagOf(small->groupArray()[1]), 102);
    small->groupArray().erase(small->groupArray().begin());
    small->addDefaultGroupLine();
    small->addDefaultGroupLine();
    // The list was 102, 201, 202 and loses 201. With two shapes left the count gives 202 once
    // more, which the remaining line still holds, so the next line has to take another tag.
    small->groupArray().erase(small->groupArray().begin() + 1);
    small->addDefaultGroupLine();
    seen.clear();
    for (const auto& shape : small->groupArray()) EXPECT_TRUE(seen.insert(tagOf(shape)).second) << tagOf(shape);
}

TEST(DrawConfigModel, RandomAddsAndRemovalsNeverRepeatATagOnThePage) {
    // The fixed seed makes the run repeatable: the standard defines this generator's output, so a
    // failing round can be reproduced.
    std::mt19937 random(67);
    for (int round = 0; round < 50; ++round) {
        auto model = SADrawConfigViewModel::model();
        auto& group = model->groupArray();
        for (int step = 0; step < 30; ++step) {
            // Adding an area, adding a line and removing a shape are about equally likely, so
            // lists stay short and removals often leave gaps in the numbering. A removal from an
            // empty list does nothing.
            int choice = int(random() % 3);
            if (choice == 0) model->addDefaultGroupArea();
            else if (choice == 1) model->addDefaultGroupLine();
            else if (!group.empty()) group.erase(group.begin() + long(random() % group.size()));
            std::set<NSInteger> seen;
            // Checked after each step, not once per round, so the first step that repeats a tag
            // stops the test before a later removal could hide it.
            for (const auto& shape : group) ASSERT_TRUE(seen.insert(tagOf(shape)).second) << "round " << round;
        }
    }
}

TEST(DrawConfigModel, AnAreaCopySharesItsVertexArrayAndALineCopySharesNothing) {
    auto area = SADrawAreaModel::model();
    static_cast<SADrawShapeGeometry&>(*area) = geometryOf(600, 300, 1000, 1000);
    area->areaName = "gate";
    area->tag = 104;
    area->type = 0;
    area->isSelect = true;
    area->rects = CGRectMake(1, 2, 3, 4);
    area->areaLineColor = UIColor::redColor();
    area->pointArray()->push_back(SADrawPointModel::model(5, 6));
    auto copy = area->copyWithZone();
    EXPECT_NE(copy, area);
    // Because the array is shared, changing its elements in place through one area changes the
    // other too. Whoever edits vertices has to give the area a new array, as
    // setPointsFromCanvasPoints does.
    EXPECT_EQ(copy->pointArray(), area->pointArray()) << "the same array object";
    EXPECT_EQ(copy->areaLineColor, area->areaLineColor);
    EXPECT_EQ(copy->areaName, "gate");
    EXPECT_EQ(copy->tag, 104);
    EXPECT_TRUE(copy->isSelect);
    EXPECT_EQ(copy->rects, area->rects);
    EXPECT_EQ(copy->maxRectW, 1000);
    EXPECT_EQ(copy->canvasHeight, 300);
    // Plain fields are separate in the copy; only the vertex array and the colour objects are
    // common to both.
    copy->isSelect = false;
    EXPECT_TRUE(area->isSelect);

    auto line = SADrawLineModel::model();
    static_cast<SADrawShapeGeometry&>(*line) = geometryOf(600, 300, 1000, 1000);
    line->tag = 201;
    line->firstPoint = CGPointMake(1, 2);
    line->otherPoint = CGPointMake(3, 4);
    line->nIvpCheckMode = 2;
    line->isSelectMode = true;
    auto lineCopy = line->copyWithZone();
    EXPECT_EQ(lineCopy->tag, 201);
    EXPECT_EQ(lineCopy->otherPoint, CGPointMake(3, 4));
    EXPECT_EQ(lineCopy->nIvpCheckMode, 2);
    EXPECT_TRUE(lineCopy->isSelectMode);
    EXPECT_EQ(lineCopy->canvasWidth, 600);
    // A line stores its ends by value, so later changes to the original do not reach the copy.
    line->firstPoint = CGPointMake(9, 9);
    line->nIvpCheckMode = 0;
    EXPECT_EQ(lineCopy->firstPoint, CGPointMake(1, 2));
    EXPECT_EQ(lineCopy->nIvpCheckMode, 2);
}

// Both directions truncate: on a 1000-unit range over 600 points a line end at device x 333 would go back as
// 331, and lower at each visit.
TEST(DrawConfigModel, AnUntouchedLineGoesBackWithItsLoadedDeviceEnds) {
    auto model = SADrawConfigViewModel::model();
    model->canvasWidth = 600;
    model->canvasHeight = 300;
    // On the canvas these ends become (199, 30) and (400, 299). Converted back they would read
    // (331, 100) and (666, 996), so equality with the loaded text shows that the stored device
    // values were used.
    const std::string loaded = R"([{"type": 1, "nIvpCheckMode": 1,
        "stPoints": [{"x": 333, "y": 101}, {"x": 667, "y": 999}]}])";
    model->perimeterDict = dictOf(R"({"maxRectW": 1000, "maxRectH": 1000, "stRegion": )" + loaded + "}");
    fetchGroup(*model);
    auto line = std::dynamic_pointer_cast<SADrawLineModel>(model->groupArray()[0]);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isAtLoadedEnds());
    EXPECT_EQ(model->getPerimeterDict()->at("stRegion"), json(loaded));

    auto reference = line->copyWithZone();
    EXPECT_TRUE(reference->isAtLoadedEnds()) << "the page's reference copy keeps the loaded ends too";

    // Moving one end gives up the loaded values of both. The dragged end goes from 199 to 209 and
    // is written as 348; the other end has not moved but is now converted as well, giving 666 and
    // 996.
    line->firstPoint = CGPointMake(line->firstPoint.x + 10, line->firstPoint.y);  // dragged
    EXPECT_FALSE(line->isAtLoadedEnds());
    EXPECT_EQ(model->getPerimeterDict()->at("stRegion"), json(R"([{"type": 1, "nIvpCheckMode": 1,
        "stPoints": [{"x": 348, "y": 100}, {"x": 666, "y": 996}]}])"));
    // Whether a line is untouched is judged by comparing its present position with the loaded one,
    // not by a flag set on the first drag. Returning to the same points therefore brings the
    // loaded device values back.
    line->firstPoint = reference->firstPoint;  // dragged back where it was
    EXPECT_EQ(model->getPerimeterDict()->at("stRegion"), json(loaded));

    // The canvas size belongs to the comparison, because the same canvas points mean different
    // device points on a canvas of another width.
    line->canvasWidth = 300;  // another canvas: the loaded points no longer describe the line
    EXPECT_FALSE(line->isAtLoadedEnds());
    EXPECT_FALSE(SADrawLineModel::model()->isAtLoadedEnds()) << "a new line has no loaded ends";
}

TEST(DrawConfigModel, AnUntouchedRectangleGoesBackWithItsLoadedDeviceRectangle) {
    auto model = SADrawConfigViewModel::model();
    model->canvasWidth = 600;
    model->canvasHeight = 300;
    // On the canvas this becomes origin (199, 30) and size 200 by 149.
    model->mdetectDict = dictOf(R"({"maxRectW": 1000, "maxRectH": 1000,
        "rects": [{"x": 333, "y": 101, "w": 334, "h": 499}]})");
    fetchArea(*model);
    auto area = model->areaArray()[0];
    ASSERT_TRUE(area->loadedDeviceRects());
    EXPECT_EQ(area->deviceRects(), CGRectMake(333, 101, 334, 499));
    EXPECT_EQ(area->setOriginalAreaRects(area->rects), CGRectMake(331, 100, 333, 496)) << "what a round trip gives";
    EXPECT_EQ(area->copyWithZone()->deviceRects(), CGRectMake(333, 101, 334, 499));

    // Only x changes, from 199 to 205, which gives 341. Yet y, width and height also turn to their
    // converted values 100, 333 and 496: the loaded rectangle is used as a whole or not at all.
    area->rects.origin.x += 6;  // moved
    EXPECT_EQ(area->deviceRects(), CGRectMake(341, 100, 333, 496));
    // Back at the loaded position, the device rectangle counts again, just as for a line.
    area->rects.origin.x -= 6;
    EXPECT_EQ(area->deviceRects(), CGRectMake(333, 101, 334, 499));

    model->addDefaultArea();
    auto added = model->areaArray().back();
    // A rectangle added on the page has no loaded counterpart, so it is converted each time: 60 x
    // 1000 / 600 = 100 and 30 x 1000 / 300 = 100.
    added->rects = CGRectMake(60, 30, 60, 30);
    EXPECT_FALSE(added->loadedDeviceRects());
    EXPECT_EQ(added->deviceRects(), CGRectMake(100, 100, 100, 100));
}

TEST(DrawConfigModel, AnUnmovedPolygonKeepsItsVerticesAndAMovedOneGetsANewArray) {
    auto model = SADrawConfigViewModel::model();
    model->canvasWidth = 600;
    model->canvasHeight = 300;
    model->perimeterDict = dictOf(R"({"maxRectW": 1000, "maxRectH": 1000, "stRegion": [{"type": 0,
        "stPoints": [{"x": 333, "y": 101}, {"x": 667, "y": 101}, {"x": 500, "y": 999}]}]})");
    fetchGroup(*model);
    auto area = std::dynamic_pointer_cast<SADrawAreaModel>(model->groupArray()[0]);
    auto reference = area->copyWithZone();
    // Holds on to the array object itself, so that the checks below can tell a kept array from a
    // new one with equal contents.
    auto loaded = area->pointArray();

    // What the polygon view reports for the corners it was given: the same canvas points, as doubles.
    NSArray reported;
    for (const auto& point : area->getAreaPtArray())
        reported.push_back(PlistValue::dictionary({{"x", point["x"].doubleValue()}, {"y", point["y"].doubleValue()}}));
    // False means nothing was changed. The reported corners are compared with the canvas points of
    // the present vertices, by value, so doubles equal to the whole numbers count as unmoved.
    EXPECT_FALSE(area->setPointsFromCanvasPoints(reported));
    EXPECT_EQ(area->pointArray(), loaded) << "kept, not 331/100 …";
    EXPECT_EQ(model->getPerimeterDict()->at("stRegion")[0]["stPoints"][0], json(R"({"x": 333, "y": 101})"));

    NSArray moved = reported;
    // Only the third corner moves. 330.6 is cut to 330 before scaling and becomes 550; scaling
    // first would give 551. The other two corners lose their loaded values too: 333 turns into 331
    // and 667 into 666.
    moved[2] = PlistValue::dictionary({{"x", 330.6}, {"y", 150.0}});
    EXPECT_TRUE(area->setPointsFromCanvasPoints(moved));
    EXPECT_NE(area->pointArray(), loaded) << "a new array, so the reference copy keeps the loaded vertices";
    EXPECT_EQ(reference->pointArray(), loaded);
    EXPECT_EQ(loaded->size(), 3u);
    EXPECT_EQ(model->getPerimeterDict()->at("stRegion")[0]["stPoints"],
              json(R"([{"x": 331, "y": 100}, {"x": 666, "y": 100}, {"x": 550, "y": 500}])"));

    // Only two corners, fewer than a polygon needs, to show that the number of points is not
    // checked here.
    NSArray fewer(reported.begin(), reported.begin() + 2);
    auto fresh = SADrawAreaModel::model();
    // Without a canvas and a range the conversion would turn each reported point into 0.
    static_cast<SADrawShapeGeometry&>(*fresh) = geometryOf(600, 300, 1000, 1000);
    EXPECT_TRUE(fresh->setPointsFromCanvasPoints(fewer)) << "a new area always takes the reported points";
    EXPECT_EQ(fresh->pointArray()->size(), 2u);
}

}  // namespace DrawConfigModelTests

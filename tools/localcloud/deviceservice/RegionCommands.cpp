/*
 * Builds the settings a device tells and tests the regions of a set against them. Scripted members
 * are laid over the stored object first; that merged object supplies the space and maxima to the
 * two problem functions, one for each kind of device. These work down from the list to its entries
 * to their coordinates through shared helpers and stop at the first fault, whose text travels back
 * up unchanged, an empty string meaning none. A separate step puts the device's stored limits back
 * over whatever a set sent. State lives only in the tables passed in.
 */
#include "RegionCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace LocalCloud::RegionCommands {

namespace {

using json = nlohmann::json;

constexpr double kEbikeSpace = 65535;
// One limit for "rects", "stRect" and "stRegion" alike, whatever maximum the settings tell.
constexpr size_t kSecondGenerationEntries = 4;
constexpr size_t kMostPolygonPoints = 10;
// This and the next limit apply only when the told maximum is below 1 or cannot be read.
constexpr long long kCloudRectangles = 4;
constexpr long long kCloudRegions = 2;

// The members that describe the device's space and limits, by kind.
const std::vector<const char*>& spaceMembers(const std::string& kind) {
    // Static, so the references handed out stay valid after the return.
    static const std::vector<const char*> face{"maxW", "maxH"}, ebike{"max_region_cnt", "everyregion_max_point_cnt"},
        rectangles{"maxRectW", "maxRectH", "maxRect", "maxRegion"};
    if (kind == "ivp_facercg") return face;
    if (kind == "ebike") return ebike;
    return rectangles;
}

// A whole number the device tells; `fallback` when absent or not a number.
long long toldNumber(const json& settings, const char* member, long long fallback) {
    // On settings that are not an object, find gives end(), so the fallback covers that case too.
    const auto found = settings.find(member);
    if (found == settings.end() || !found->is_number()) return fallback;
    // Read as a double, so a fraction is accepted and then cut toward zero: 4.9 becomes 4.
    const double value = found->get<double>();
    // Bounded first: a number past the range of a whole number does not convert.
    return std::isfinite(value) ? (long long)std::clamp(value, -1e15, 1e15) : fallback;
}

// A size the device does not tell ends up as 0 here, and then only coordinates from 0 to just
// under 1 are inside.
struct Space {
    double width = 0;
    double height = 0;
};

// A coordinate inside [0, side]: the single-precision products of the applications may pass the far edge by a
// fraction of a unit.
bool inside(const json& value, double side) {
    if (!value.is_number()) return false;
    const double number = value.get<double>();
    // With a side of 704, 704.6 passes while 705 and -0.1 do not.
    return std::isfinite(number) && number >= 0 && number < side + 1;
}

std::string pointProblem(const json& point, const Space& space) {
    if (!point.is_object()) return "a point must be an object {\"x\", \"y\"}";
    // The contains test must come first: indexing a const object by a key it lacks is undefined in
    // this JSON library.
    if (!point.contains("x") || !inside(point["x"], space.width)) return "\"x\" is outside the device's space";
    if (!point.contains("y") || !inside(point["y"], space.height)) return "\"y\" is outside the device's space";
    return {};
}

// An absent list is no problem, since a set need not carry regions; an empty one passes as well.
std::string rectanglesProblem(const json& given, const char* member, size_t most, const Space& space) {
    const auto list = given.find(member);
    if (list == given.end()) return {};
    const std::string name = std::string("\"") + member + "\"";
    if (!list->is_array()) return name + " must be a list";
    if (list->size() > most) return name + " holds more rectangles than the device takes";
    for (const json& rect : *list) {
        if (!rect.is_object()) return name + " must hold objects {\"x\", \"y\", \"w\", \"h\"}";
        // All four members are proven to be numbers here, which the sums below rely on:
        // get<double> throws on another type.
        for (const auto& [key, side] : {std::pair{"x", space.width}, {"y", space.height}, {"w", space.width}, {"h", space.height}})
            if (!rect.contains(key) || !inside(rect[key], side)) return std::string("\"") + key + "\" is outside the device's space";
        // Each side may fit alone while the far edge does not, so the sums are tested with the
        // same tolerance: in a width of 704, x 600 with w 104.5 passes, with w 105 it is refused.
        if (!inside(json(rect["x"].get<double>() + rect["w"].get<double>()), space.width) ||
            !inside(json(rect["y"].get<double>() + rect["h"].get<double>()), space.height))
            return "a rectangle reaches past the device's space";
    }
    return {};
}

// The points of an entry, each inside the space, their number within [fewest, most].
std::string pointsProblem(const json& entry, const char* member, size_t fewest, size_t most, const Space& space) {
    if (!entry.is_object()) return "a region must be an object";
    const auto points = entry.find(member);
    if (points == entry.end() || !points->is_array()) return std::string("\"") + member + "\" must be a list";
    if (points->size() < fewest || points->size() > most)
        return std::string("\"") + member + "\" holds " + std::to_string(points->size()) + " points";
    for (const json& point : *points)
        if (std::string problem = pointProblem(point, space); !problem.empty()) return problem;
    return {};
}

bool wholeNumberIn(const json& entry, const char* member, long long low, long long high) {
    const auto found = entry.find(member);
    // Only JSON integers count, so 1.0 is refused where 1 is taken.
    if (found == entry.end() || !found->is_number_integer()) return false;
    const long long value = found->get<long long>();
    return value >= low && value <= high;
}

Space rectangleSpace(const json& told, const std::string& kind) {
    const bool face = kind == "ivp_facercg";
    return {double(toldNumber(told, face ? "maxW" : "maxRectW", 0)),
            double(toldNumber(told, face ? "maxH" : "maxRectH", 0))};
}

}  // namespace

json told(DeviceServiceStore& tables, const std::string& serial, const std::string& kind, json kept) {
    if (!kept.is_object()) return kept;
    const json facts = tables.setting(serial, -1, "regions:" + kind, json::object());
    if (facts.is_object())
        for (const auto& [member, item] : facts.items()) {
            // Erasing makes later reads use their fallback: a scripted null "maxRect" lets a cloud
            // device take four rectangles. The loop runs over the script, not over the object
            // being changed.
            if (item.is_null()) kept.erase(member);
            else kept[member] = item;
        }
    return kept;
}

// If the stored "maxRect" is 4 and the set sends 9, the result holds 4.
json withDeviceSpace(const std::string& kind, const json& kept, json given) {
    if (!kept.is_object() || !given.is_object()) return given;
    for (const char* member : spaceMembers(kind))
        if (kept.contains(member)) given[member] = kept[member];
    return given;
}

// A kind without a branch here passes unchecked, as does a value that is not an object.
std::string secondGenerationProblem(const std::string& kind, const json& told, const json& given) {
    if (!given.is_object()) return {};
    if (kind == "mdetect") return rectanglesProblem(given, "rects", kSecondGenerationEntries, rectangleSpace(told, kind));
    if (kind == "ivp_facercg") return rectanglesProblem(given, "stRect", kSecondGenerationEntries, rectangleSpace(told, kind));
    if (kind == "ivp_rl") {
        const auto list = given.find("stRegion");
        if (list == given.end()) return {};
        if (!list->is_array()) return "\"stRegion\" must be a list";
        if (list->size() > kSecondGenerationEntries) return "\"stRegion\" holds more regions than the device takes";
        // Lines and polygons alike, told apart by their points; the device looks only at where the points lie.
        for (const json& entry : *list)
            if (std::string problem = pointsProblem(entry, "stPoints", 0, SIZE_MAX, rectangleSpace(told, kind));
                !problem.empty())
                return problem;
        return {};
    }
    if (kind == "ebike") {
        const auto list = given.find("regions");
        if (list == given.end()) return {};
        if (!list->is_array()) return "\"regions\" must be a list";
        long long most = toldNumber(told, "max_region_cnt", 0);
        long long mostPoints = toldNumber(told, "everyregion_max_point_cnt", 0);
        // As the application reads them: 0 allows four regions and ten points.
        if (most <= 0) most = 4;
        if (mostPoints <= 0) mostPoints = kMostPolygonPoints;
        // Both maxima are at least 1 by now; a negative one cast to size_t would have become a
        // huge limit.
        if (list->size() > size_t(most)) return "\"regions\" holds more regions than \"max_region_cnt\"";
        // The space is fixed here, not read from the told settings, and fewer than three points
        // are refused.
        for (const json& entry : *list)
            if (std::string problem = pointsProblem(entry, "points", 3, size_t(mostPoints), {kEbikeSpace, kEbikeSpace});
                !problem.empty())
                return problem;
    }
    return {};
}

std::string cloudProblem(const std::string& kind, const json& told, const json& given) {
    if (!given.is_object()) return {};
    const Space space = rectangleSpace(told, kind);
    if (kind == "mdetect") {
        const long long most = toldNumber(told, "maxRect", 0);
        return rectanglesProblem(given, "rects", size_t(most >= 1 ? most : kCloudRectangles), space);
    }
    // Kinds other than the two handled here pass unchecked for cloud devices.
    if (kind != "ivp_rl") return {};
    const auto list = given.find("stRegion");
    if (list == given.end()) return {};
    if (!list->is_array()) return "\"stRegion\" must be a list";
    const long long most = toldNumber(told, "maxRegion", 0);
    if (list->size() > size_t(most >= 1 ? most : kCloudRegions)) return "\"stRegion\" holds more regions than \"maxRegion\"";
    for (const json& entry : *list) {
        // Tested before "type" is read below, so that the member is known to exist and to be an
        // integer.
        if (!entry.is_object() || !wholeNumberIn(entry, "type", 0, 1)) return "a region's \"type\" must be 0 or 1";
        const bool line = entry["type"] == 1;
        // Only lines need the mode; an area passes with or without it, whatever its value.
        if (line && !wholeNumberIn(entry, "nIvpCheckMode", 0, 2)) return "a line's \"nIvpCheckMode\" must be 0, 1 or 2";
        // Equal bounds make a line exactly two points, while an area takes 3 to 10.
        if (std::string problem = pointsProblem(entry, "stPoints", line ? 2 : 3, line ? 2 : kMostPolygonPoints, space);
            !problem.empty())
            return problem;
    }
    return {};
}

}  // namespace LocalCloud::RegionCommands

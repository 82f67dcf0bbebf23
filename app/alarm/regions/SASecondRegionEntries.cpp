/*
 * Converts regions between device coordinates and canvas points, builds the ivp_rl get and set
 * commands, and runs the load and save steps shared by the line and polygon editors. Loading
 * splits the one stRegion list by point count: entries of the editor's own kind become working
 * regions with origins, and the rest stay in the page's settings. Saving appends the working
 * regions to that rest, scaled by the maxima kept in the same settings, so a load has to come
 * first. The e-bike helpers work in a fixed square of kEbikeSpace instead.
 */
#include "alarm/regions/SASecondRegionEntries.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIScreen.h"
#include "common/alerts/SAAlertView.h"

namespace SASecondRegionEntries {

// A missing or non-array value yields the shared empty array, so callers can take size() without a
// check. Otherwise the result refers into entry, which must outlive it.
const NSArray& pointsOf(const PlistValue& entry, const char* key) {
    static const NSArray none;
    const PlistValue& points = entry[key];
    return points.isArray() ? points.arrayValue() : none;
}

bool isLine(const PlistValue& entry) { return pointsOf(entry).size() == 2; }
bool isPolygon(const PlistValue& entry) { return pointsOf(entry).size() >= 3; }

int32_t intOf(const PlistValue& object, const char* key) { return object[key].intValue(); }

// With keep false this returns the entries that are not of the kind, in their original order. An
// entry with one point is neither line nor polygon, so both editors carry it along.
NSArray entriesWhere(const PlistValue& list, bool (*kind)(const PlistValue&), bool keep) {
    NSArray found;
    if (!list.isArray()) return found;
    for (const PlistValue& entry : list.arrayValue())
        if (kind(entry) == keep) found.push_back(entry);
    return found;
}

float scale(double numerator, double denominator) { return static_cast<float>(numerator / denominator); }

CGPoint toCanvas(const PlistValue& point, float kx, float ky) {
    const float x = kx * static_cast<float>(intOf(point, "x"));
    const float y = ky * static_cast<float>(intOf(point, "y"));
    return {x, y};
}

namespace {
// Truncated toward zero to 32 bits; values beyond the range (never on a canvas) saturate.
int32_t truncated32(double value) {
    // NaN would pass through clamp, and casting it to an integer is undefined, so it becomes 0
    // first.
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}
int64_t truncatedEbike(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    return std::min<int64_t>(kEbikeSpace, static_cast<int64_t>(std::min(std::trunc(value), double(kEbikeSpace))));
}
}  // namespace

// The canvas coordinate is truncated before scaling, and the product stays a float: x = 100.9 with
// fx = 2 gives 200, not 201.8.
PlistValue toDevice(CGPoint point, float fx, float fy) {
    const float x = fx * static_cast<float>(truncated32(point.x));
    const float y = fy * static_cast<float>(truncated32(point.y));
    return PlistValue::dictionary({{"x", PlistValue(x)}, {"y", PlistValue(y)}});
}

// Unlike toDevice, this scales first and truncates afterwards, then limits each coordinate to
// 0..kEbikeSpace: 10.6 with fx = 2 gives 21.
PlistValue toEbikeDevice(CGPoint point, double fx, double fy) {
    return PlistValue::dictionary({{"x", PlistValue(static_cast<long long>(truncatedEbike(point.x * fx)))},
                                   {"y", PlistValue(static_cast<long long>(truncatedEbike(point.y * fy)))}});
}

NSArray ebikeFullFrame() {
    const auto corner = [](long long x, long long y) { return PlistValue::dictionary({{"x", x}, {"y", y}}); };
    NSArray points{corner(0, 0), corner(kEbikeSpace, 0), corner(kEbikeSpace, kEbikeSpace), corner(0, kEbikeSpace)};
    return NSArray{PlistValue::dictionary({{"points", PlistValue(std::move(points))}})};
}

// Zero selects the default of 4 rather than the lower bound; a negative count gives 1, and 12
// gives 8.
int clampRegionCount(int64_t count) { return count == 0 ? 4 : static_cast<int>(std::clamp<int64_t>(count, 1, 8)); }
int clampPointCount(int64_t count) { return count == 0 ? 10 : static_cast<int>(std::clamp<int64_t>(count, 3, 20)); }

// Matches exact portrait pixel sizes, so any other screen gets the smaller bottom reserve.
bool homeIndicatorScreen() {
    const CGSize pixels = UIScreen::mainScreen()->nativeBounds().size;
    const auto is = [&](double w, double h) { return pixels.width == w && pixels.height == h; };
    return is(1125, 2436) || is(828, 1792) || is(1242, 2688);
}

long long channelid(const SADeviceBaseModel::Ptr& model) { return model ? model->remoteChannel() : 0; }

NSDictionary ivprlGetCommand(const SADeviceBaseModel::Ptr& model) {
    return {{"method", "ivp_rl_get_param"}, {"param", PlistValue::dictionary({{"channelid", channelid(model)}})}};
}

// settings is taken by value, so setting channelid here leaves the caller's dictionary alone.
NSDictionary ivprlSetCommand(const SADeviceBaseModel::Ptr& model, NSDictionary settings) {
    settings["channelid"] = channelid(model);
    return {{"method", "ivp_rl_set_param"}, {"param", PlistValue(std::move(settings))}};
}

// Both maxima are divisors when scaling to the canvas, so each must be positive. The outputs are
// filled even when the answer is false.
bool ivprlSpace(const PlistValue& settings, int32_t& maxW, int32_t& maxH) {
    maxW = intOf(settings, "maxRectW");
    maxH = intOf(settings, "maxRectH");
    return maxW > 0 && maxH > 0;
}

// Order is x then y per point, matching Origin::canvas, so the values can be compared with a
// region's origin.
std::vector<double> flatten(const std::vector<CGPoint>& points) {
    std::vector<double> values;
    values.reserve(points.size() * 2);
    for (const CGPoint& point : points) values.insert(values.end(), {point.x, point.y});
    return values;
}

}  // namespace SASecondRegionEntries

// ---- The line and polygon editors' shared part ----

using namespace SASecondRegionEntries;

void SASecondIvprlRegionEditorVC::deleteButton(const UIButton::Ptr& button) {
    // Returning here keeps the frame's delete handling from running when there is no region.
    if (regionCount() == 0) return;
    SASecondRegionEditorVC::deleteButton(button);
}

NSDictionary SASecondIvprlRegionEditorVC::getIvprlData() const { return ivprlGetCommand(deviceModel()); }

NSDictionary SASecondIvprlRegionEditorVC::setAreaLionDataParam(NSDictionary settings) const {
    return ivprlSetCommand(deviceModel(), std::move(settings));
}

// number counts from 1: for 3, dismissing the alert selects region index 2 and rebuilds the views.
// The block holds the page weakly and does nothing once it is gone.
void SASecondIvprlRegionEditorVC::showIncompleteAlert(int number, const std::string& title, const std::string& button) {
    _errorNumber = number;
    auto weak = NSWeak<SASecondIvprlRegionEditorVC>(this);
    SAAlertView::showWithTitle(title, std::string(), {button}, [weak](NSInteger) {
        auto page = weak.lock();
        if (!page) return;
        page->setSelectNumber(page->_errorNumber - 1);
        page->rebuildRegions();
    });
}

CGFloat SASecondIvprlRegionEditorVC::bottomReserve() const { return homeIndicatorScreen() ? 122 : 64; }

bool SASecondIvprlRegionEditorVC::canAddRegion() {
    // The views hold the latest dragged geometry, so the working list is refreshed before
    // regionsReady checks it.
    refreshRegionsFromViews();
    return regionsReady(true) && _addNumber > 0;
}

bool SASecondIvprlRegionEditorVC::canSaveRegions() {
    refreshRegionsFromViews();
    return regionsReady(false);
}

SASecondRegionEditorVC::LoadOutcome SASecondIvprlRegionEditorVC::loadRegions() {
    NSDictionary& result = mutableResult();
    const PlistValue settings(result);
    int32_t maxW = 0, maxH = 0;
    // Leaves before clearRegions, so unusable maxima do not disturb the working list.
    if (!ivprlSpace(settings, maxW, maxH)) return LoadOutcome::Leave;
    clearRegions();
    const PlistValue& list = settings["stRegion"];
    // Lines and polygons share the four places, so entries of both kinds count: one line and two
    // polygons leave room for one more. More than four entries make this negative, which
    // canAddRegion treats as full.
    _addNumber = 4 - int(list.isArray() ? list.count() : 0);
    if (!list.isArray() || list.count() == 0) return LoadOutcome::Loaded;
    const EntryKind kind = entryKind();
    const float kx = scale(canvasWidth(), maxW), ky = scale(canvasHeight(), maxH);
    for (const PlistValue& entry : list.arrayValue()) {
        if (!kind(entry)) continue;
        // readRegion has to append exactly one region, because the next line takes the last index
        // as this entry's. Skipped entries get no origin, which keeps origin i paired with region
        // i.
        readRegion(entry, kx, ky);
        noteLoadedOrigin(entry, regionValues(regionCount() - 1));
    }
    result["stRegion"] = entriesWhere(list, kind, false);
    return LoadOutcome::Loaded;
}

PlistValue SASecondIvprlRegionEditorVC::untouchedEntry(NSInteger, const Origin& origin) const { return origin.entry; }

void SASecondIvprlRegionEditorVC::writeRegions(NSDictionary& settings) {
    const PlistValue read(settings);
    const EntryKind kind = entryKind();
    const PlistValue& list = read["stRegion"];
    // Removes the editor's own kind even when no working region is left; the block below is
    // skipped then, and deleted regions would otherwise be sent again.
    if (list.isArray() && list.count() > 0) settings["stRegion"] = entriesWhere(list, kind, false);
    if (regionCount() > 0) {
        const float fx = scale(intOf(read, "maxRectW"), canvasWidth()),
                    fy = scale(intOf(read, "maxRectH"), canvasHeight());
        // Starts from the other kind only, so repeated saves do not duplicate regions: with
        // polygon P and line A stored, a line editor now holding A and B writes P, A, B.
        NSArray written = entriesWhere(list, kind, false);
        for (NSInteger i = 0; i < regionCount(); ++i) {
            const std::vector<double> values = regionValues(i);
            const Origin* origin = untouchedOrigin(i, values);
            PlistValue entry = origin ? untouchedEntry(i, *origin) : convertedEntry(i, fx, fy);
            // Must come before the move below, which empties entry.
            recordSentEntry(i, entry, values);
            written.push_back(std::move(entry));
        }
        settings["stRegion"] = std::move(written);
    }
    // On the main thread, into the page's own settings: the success block hands them back with it.
    settings["channelid"] = channelid(deviceModel());
}

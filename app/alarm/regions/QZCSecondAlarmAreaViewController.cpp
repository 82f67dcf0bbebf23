/*
 * Edits a list of rectangles that the device keeps in its own coordinate space, with the keys,
 * methods and colours taken from a Kind. loadRegions scales the entries of the fetched settings to
 * the canvas and fills the working list, the reference list and the noted origins in step. While
 * the page is open the handle views hold the current frames, which refreshRegionsFromViews copies
 * into the working list. writeRegions converts that list back into the settings, and setCommand
 * wraps them for sending.
 */
#include "alarm/regions/QZCSecondAlarmAreaViewController.h"

#include <cmath>
#include <limits>

namespace {

// A missing key yields the null value instead of adding an entry to the settings, which are later
// sent back whole.
const PlistValue& rectSetting(const NSDictionary& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? PlistValue::null() : found->second;
}

// A canvas value truncated toward zero to the device's 32-bit integer.
int32_t rectTruncated(double value) {
    // 12.9 gives 12 and -3.7 gives -3; NaN and infinity give 0. The limits are tested before the
    // cast because converting an out-of-range double to an integer is undefined in C++.
    if (!std::isfinite(value)) return 0;
    const double cut = std::trunc(value);
    if (cut >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (cut <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(cut);
}

// Loading and saving both use this order, x, y, width, height, so that the values can be compared
// with those noted for the origin.
std::vector<double> rectValues(CGRect rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

}  // namespace

// The page stores a reference to its kind, so a Kind must outlive every page built on it; the
// static object does.
const QZCSecondAlarmAreaViewController::Kind& QZCSecondAlarmAreaViewController::motionKind() {
    static const Kind kind{"devset_dev_alarm_area_select", "mdetect_get_param", "mdetect_set_param", "maxRectW", "maxRectH",
                           "rects", false, "#0095FF", "#46B2FF"};
    return kind;
}

// Divides in double and narrows afterwards: canvas 320 over device 640 gives 0.5, and the swapped
// call gives 2. The denominator must not be zero.
float QZCSecondAlarmAreaViewController::scale(double numerator, double denominator) {
    return float(numerator / denominator);
}

std::optional<CGRect> QZCSecondAlarmAreaViewController::toCanvas(const PlistValue& entry, float sx, float sy) {
    const int32_t x = entry["x"].intValue(), y = entry["y"].intValue(), w = entry["w"].intValue(), h = entry["h"].intValue();
    // An entry without width or height has no area to show or drag. With sx 0.5, x 100 and w 200
    // become 50 and 100.
    if (w == 0 || h == 0) return std::nullopt;
    return CGRectMake(double(sx * float(x)), double(sy * float(y)), double(sx * float(w)), double(sy * float(h)));
}

// Truncation comes before the multiplication, so the round trip can lose a unit: device x 101 at
// scale 0.5 is 50.5 on the canvas, cut to 50, and times 2 gives 100. writeRegions avoids this for
// untouched rectangles by sending the loaded numbers.
PlistValue QZCSecondAlarmAreaViewController::toDevice(CGRect rect, float fx, float fy) {
    const auto product = [](float f, double value) { return PlistValue(double(f * float(rectTruncated(value)))); };
    return PlistValue::dictionary({{"x", product(fx, rect.origin.x)},
                                   {"y", product(fy, rect.origin.y)},
                                   {"w", product(fx, rect.size.width)},
                                   {"h", product(fy, rect.size.height)}});
}

int32_t QZCSecondAlarmAreaViewController::maxW() const { return rectSetting(resultMuDic(), _kind.maxWKey).intValue(); }
int32_t QZCSecondAlarmAreaViewController::maxH() const { return rectSetting(resultMuDic(), _kind.maxHKey).intValue(); }

// Leaves a margin of s(2) on all four sides, hence s(4) off the width and the height.
CGRect QZCSecondAlarmAreaViewController::handleViewFrame() const {
    return CGRectMake(s(2), s(2), canvasWidth() - s(4), canvasHeight() - s(4));
}

// The cast gives nil both for no view and for a view of another type, so callers test the result.
AreaAlarmViewC::Ptr QZCSecondAlarmAreaViewController::areaView(NSInteger index) const {
    return std::dynamic_pointer_cast<AreaAlarmViewC>(regionView(index));
}

// Channel 0 is asked for when there is no device model; setCommand falls back in the same way.
NSDictionary QZCSecondAlarmAreaViewController::getCommand() const {
    const int32_t channel = deviceModel() ? deviceModel()->remoteChannel() : 0;
    return {{"method", PlistValue(_kind.getMethod)},
            {"param", PlistValue::dictionary({{"channelid", PlistValue(channel)}})}};
}

NSDictionary QZCSecondAlarmAreaViewController::setCommand(NSDictionary settings) const {
    const int32_t channel = deviceModel() ? deviceModel()->remoteChannel() : 0;
    NSDictionary param;
    // In the first form the settings themselves become "param" and gain "channelid"; in the second
    // they stay intact one level down, under "md".
    if (_kind.channelidInside) {
        param = std::move(settings);
        param["channelid"] = PlistValue(channel);
    } else {
        param = {{"channelid", PlistValue(channel)}, {"md", PlistValue(std::move(settings))}};
    }
    return {{"method", PlistValue(_kind.setMethod)}, {"param", PlistValue(std::move(param))}};
}

SASecondRegionEditorVC::LoadOutcome QZCSecondAlarmAreaViewController::loadRegions() {
    _areaNumberMuArray.clear();
    _firstAreaArray.clear();
    const int32_t width = maxW(), height = maxH();
    // Both sizes are divisors for the canvas scale, so zero must stop here. The lists are already
    // cleared, so no rectangles of an earlier load remain.
    if (width <= 0 || height <= 0) return LoadOutcome::Unusable;
    const float sx = scale(canvasWidth(), width), sy = scale(canvasHeight(), height);
    for (const PlistValue& entry : rectSetting(resultMuDic(), _kind.listKey).arrayValue()) {
        const auto rect = toCanvas(entry, sx, sy);
        // Skipping before the three stores below keeps index i pointing to the same rectangle in
        // each of them.
        if (!rect) continue;
        _areaNumberMuArray.push_back(*rect);
        _firstAreaArray.push_back(*rect);
        noteLoadedOrigin(entry, rectValues(*rect));
    }
    return LoadOutcome::Loaded;
}

// A region without a handle view keeps the rectangle already in the list.
void QZCSecondAlarmAreaViewController::refreshRegionsFromViews() {
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i)
        if (auto view = areaView(NSInteger(i)); view && view->zoomView()) _areaNumberMuArray[i] = view->zoomView()->frame();
}

UIView::Ptr QZCSecondAlarmAreaViewController::makeRegionView(NSInteger index) {
    return AreaAlarmViewC::viewWithFrame(handleViewFrame(), _areaNumberMuArray[size_t(index)]);
}

// The inner rectangle starts at 0, 0 because it is relative to the handle view, and it fills that
// view completely.
UIView::Ptr QZCSecondAlarmAreaViewController::makePlaceholderView() {
    const CGRect frame = handleViewFrame();
    return AreaAlarmViewC::viewWithFrame(frame, CGRectMake(0, 0, frame.size.width, frame.size.height));
}

// Casts to the base type of the handle views; a view of another kind is left as it is.
void QZCSecondAlarmAreaViewController::setRegionViewActive(const UIView::Ptr& view, bool active) {
    if (auto area = std::dynamic_pointer_cast<AreaAlarmBaseView>(view)) area->changeAlarmArea(active);
}

void QZCSecondAlarmAreaViewController::appendNewRegion() {
    // Half the canvas in each direction, centred: 320 by 180 gives x 80, y 45, width 160, height
    // 90.
    const CGFloat W = canvasWidth(), H = canvasHeight();
    _areaNumberMuArray.push_back(CGRectMake(W / 4, H / 4, W / 2, H / 2));
}

// An index outside the list is ignored. The reference list is not shortened, so regionsUnchanged
// notices the removal by the differing sizes.
void QZCSecondAlarmAreaViewController::removeRegion(NSInteger index) {
    if (index >= 0 && size_t(index) < _areaNumberMuArray.size()) _areaNumberMuArray.erase(_areaNumberMuArray.begin() + index);
}

void QZCSecondAlarmAreaViewController::writeRegions(NSDictionary& settings) {
    // The inverse of the scales in loadRegions: device size over canvas size.
    const float fx = scale(maxW(), canvasWidth()), fy = scale(maxH(), canvasHeight());
    NSArray list;
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i) {
        const CGRect rect = _areaNumberMuArray[i];
        const std::vector<double> values = rectValues(rect);
        PlistValue entry;
        // For an untouched rectangle the four loaded values go back exactly as they came; other
        // keys of the loaded entry are not carried over.
        if (const Origin* origin = untouchedOrigin(NSInteger(i), values))
            entry = PlistValue::dictionary({{"x", origin->entry["x"]},
                                            {"y", origin->entry["y"]},
                                            {"w", origin->entry["w"]},
                                            {"h", origin->entry["h"]}});
        else
            entry = toDevice(rect, fx, fy);
        // Must come before the move into the list, after which the content of entry can no longer
        // be relied on.
        recordSentEntry(NSInteger(i), entry, values);
        list.push_back(std::move(entry));
    }
    settings[_kind.listKey] = PlistValue(std::move(list));
    // Kept in the page's own settings, so the settings handed back hold it as sent.
    if (_kind.channelidInside) settings["channelid"] = PlistValue(deviceModel() ? deviceModel()->remoteChannel() : 0);
}

// Reads the current frames straight from the views without storing them, so asking does not alter
// the working list.
bool QZCSecondAlarmAreaViewController::regionsUnchanged() {
    if (_firstAreaArray.size() != _areaNumberMuArray.size()) return false;
    for (size_t i = 0; i < _firstAreaArray.size(); ++i) {
        auto view = areaView(NSInteger(i));
        const CGRect now = view && view->zoomView() ? view->zoomView()->frame() : _areaNumberMuArray[i];
        // The comparison is exact, without rounding: a shift of half a point already counts as a
        // change.
        if (!CGRectEqualToRect(now, _firstAreaArray[i])) return false;
    }
    return true;
}

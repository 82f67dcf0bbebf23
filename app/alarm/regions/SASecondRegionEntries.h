#pragma once
// The device's region entries of the second-generation line and polygon editors and their conversion to and
// from canvas points. "stRegion" holds trip-wire lines (exactly two points) and intrusion polygons (three or
// more) together; the e-bike list "regions" holds polygons in a fixed 0 ... 65535 space.
//
// SASecondIvprlRegionEditorVC is the part the line and polygon editors share: the "stRegion" commands, the
// reading and writing of the list (the other kind's entries go back first, as they came), the limit of four
// entries of both kinds together, the checks before adding and saving, and the delete and back looks.

#include <cstdint>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/PlistValue.h"
#include "alarm/regions/SASecondRegionEditorVC.h"
#include "home/SADeviceBaseModel.h"

namespace SASecondRegionEntries {

// The points of an entry under key, or none when it holds no list.
const NSArray& pointsOf(const PlistValue& entry, const char* key = "stPoints");
bool isLine(const PlistValue& entry);
bool isPolygon(const PlistValue& entry);
// A member read as the device's 32-bit integer (0 when absent).
int32_t intOf(const PlistValue& object, const char* key);
// The entries of "stRegion" of the given kind, and all the others, in their order.
NSArray entriesWhere(const PlistValue& list, bool (*kind)(const PlistValue&), bool keep);

// canvas / device (or device / canvas) in double precision, rounded to single precision.
float scale(double numerator, double denominator);
// A device point on the canvas: each coordinate read as a 32-bit integer, multiplied in single precision.
CGPoint toCanvas(const PlistValue& point, float kx, float ky);
// A canvas point for the device: truncated to a 32-bit integer, multiplied in single precision.
PlistValue toDevice(CGPoint point, float fx, float fy);

// The fixed e-bike space.
constexpr int64_t kEbikeSpace = 65535;
// An e-bike point for the device: x × f in double precision, truncated, at most the space.
PlistValue toEbikeDevice(CGPoint point, double fx, double fy);
// The one region over the whole e-bike space.
NSArray ebikeFullFrame();
// The opener's limits, kept within what the page can lay out: 0 regions means 4, then 1 ... 8; 0 points means
// 10, then 3 ... 20.
int clampRegionCount(int64_t count);
int clampPointCount(int64_t count);

// The phones with a home indicator, by the main screen's pixels (1125 x 2436, 828 x 1792, 1242 x 2688): the line
// and polygon editors lay their bottom out by them.
bool homeIndicatorScreen();
// The channel number the commands carry as "channelid".
long long channelid(const SADeviceBaseModel::Ptr& model);

// The region-intrusion settings commands of the line and polygon editors ("channelid" put into the settings).
NSDictionary ivprlGetCommand(const SADeviceBaseModel::Ptr& model);
NSDictionary ivprlSetCommand(const SADeviceBaseModel::Ptr& model, NSDictionary settings);
// "maxRectW" and "maxRectH" as 32-bit integers when both are positive: a space regions can be drawn in.
bool ivprlSpace(const PlistValue& settings, int32_t& maxW, int32_t& maxH);

// A line's or polygon's points as the frame's origin values: x then y.
std::vector<double> flatten(const std::vector<CGPoint>& points);

}  // namespace SASecondRegionEntries

class SASecondIvprlRegionEditorVC : public SASecondRegionEditorVC {
public:
    int addNumber() const { return _addNumber; }
    int errorNumber() const { return _errorNumber; }

    // Nothing to delete without a region.
    void deleteButton(const UIButton::Ptr& button) override;

    // The commands.
    NSDictionary getIvprlData() const;
    NSDictionary setAreaLionDataParam(NSDictionary settings) const;

protected:
    const char* deleteTitleKey() const override { return "second_Intrusion_deleteArea"; }
    const char* deleteNormalFrom() const override { return "#FF6C70"; }
    const char* deleteNormalTo() const override { return "#FE8492"; }
    CGFloat bottomReserve() const override;
    NSDictionary getCommand() const override { return getIvprlData(); }
    NSDictionary setCommand(NSDictionary settings) const override { return setAreaLionDataParam(std::move(settings)); }
    LoadOutcome loadRegions() override;
    bool offersAddButton() const override { return _addNumber > 0; }
    bool canAddRegion() override;
    bool canSaveRegions() override;
    void writeRegions(NSDictionary& settings) override;
    const char* changeAlertTitleKey() const override { return "second_Intrusion_different"; }

    // ---- The member's part ----
    using EntryKind = bool (*)(const PlistValue&);
    // The kind of "stRegion" entry the page edits (SASecondRegionEntries::isLine or isPolygon).
    virtual EntryKind entryKind() const = 0;
    // Empty the working and reference lists.
    virtual void clearRegions() = 0;
    // Append an entry of the page's kind to both lists, its points on the canvas by kx, ky.
    virtual void readRegion(const PlistValue& entry, float kx, float ky) = 0;
    // Region i's canvas values, as its origin is noted.
    virtual std::vector<double> regionValues(NSInteger index) const = 0;
    // The entry region i is sent as: untouched, from its origin (default: the origin's entry as it stands);
    // else converted by fx, fy.
    virtual PlistValue untouchedEntry(NSInteger index, const Origin& origin) const;
    virtual PlistValue convertedEntry(NSInteger index, float fx, float fy) const = 0;
    // The regions are complete before adding (adding) or saving; false once the alert is shown.
    virtual bool regionsReady(bool adding) = 0;

    // Region number (from 1) is not complete: errorNumber := number and the alert; its button selects that
    // region and rebuilds the page.
    void showIncompleteAlert(int number, const std::string& title, const std::string& button);

    int _addNumber = 0;
    int _errorNumber = 0;
};

#pragma once
// The regions the simulated devices keep with their detection settings, and what they take of them.
//
// A device describes its regions in its own coordinate space: "maxRectW" x "maxRectH" (face detection: "maxW" x
// "maxH"; e-bike regions: 0-65535 in both directions). The space and the limits ("maxRect", "maxRegion",
// "max_region_cnt", "everyregion_max_point_cnt") are the device's: a set keeps the device's own values of them
// whatever it carries, and every other member as sent.
//
// What a set may carry, else it is refused (32602) and changes nothing:
// - second generation, through the relay: "rects" of "mdetect_set_param" and "stRect" of "ivp_facercg_set_param"
//   at most four rectangles {"x", "y", "w", "h"} inside the space; "stRegion" of "ivp_rl_set_param" at most four
//   entries, lines and polygons together, each point inside the space; "regions" of
//   "intelligence_ebike_detection_set_param" at most "max_region_cnt" (0: 4) entries {"points"} of 3 to
//   "everyregion_max_point_cnt" (0: 10) points inside 0-65535.
// - cloud devices, through "trans_cmd": "rects" of "mdetect_set_param" at most "maxRect" (0 or absent: 4)
//   rectangles inside the space; "stRegion" of "ivp_rl_set_param" at most "maxRegion" (0 or absent: 2) entries,
//   each of "type" 0 (an area of 3-10 points) or 1 (a line of exactly 2, "nIvpCheckMode" 0-2).
// The applications send coordinates as single-precision products, so a point up to one unit past the space's far
// edge is still inside it; below 0 never.
//
// A test scripts the space and limits a device tells under the device setting "regions:<kind>" (-1; kinds
// "mdetect", "ivp_rl", "ivp_facercg", "ebike"): its members replace those the device reads and checks with, a
// null member leaves that one out (an absent maximum). The stored settings ("cmd:<kind>") script the regions.

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"

namespace LocalCloud::RegionCommands {

// The settings object as the device tells it: the kept object with the scripted space over it.
nlohmann::json told(DeviceServiceStore& tables, const std::string& serial, const std::string& kind, nlohmann::json kept);
// What is wrong with the regions of a set, empty when the device takes them; `told` is the device's settings
// object before the set (with its space), `given` the object the set keeps.
std::string secondGenerationProblem(const std::string& kind, const nlohmann::json& told, const nlohmann::json& given);
std::string cloudProblem(const std::string& kind, const nlohmann::json& told, const nlohmann::json& given);
// `given` with the device's own space and limits of `kept`, its stored object (those it lacks stay as sent).
nlohmann::json withDeviceSpace(const std::string& kind, const nlohmann::json& kept, nlohmann::json given);

}  // namespace LocalCloud::RegionCommands

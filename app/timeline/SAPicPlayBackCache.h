#pragma once
// The picture cache that picture playback and its viewer share: Documents/<account>/NIMBRAVA_Download_pics_cache,
// one file a picture named by the device's serial, the picture's year, month and day (two digits) and its name on
// the device. Names come from the device, so each cache name is checked as one path component; a refused one
// has no file (the picture keeps its placeholder). The player SDK writes a transfer under a temporary name and
// renames it once complete, so a name in the folder is a whole picture.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "timeline/SAPicPlayBackModel.h"

class SAPicPlayBackCache {
public:
    // "0%ld" below 10, else "%ld".
    static std::string changeLowTen(long long value);
    // Empty when the serial, the account or the device's name would make no safe file name.
    static std::string cacheName(const std::string& deviceSn, const SAPicPlayBackModel_Result_Imge& picture);
    // The folder, created when missing; empty without a signed-in account that makes a safe folder name.
    static std::string folder();
    // The path of a cache name in the folder; empty for a refused name.
    static std::string pathForName(const std::string& name);
    // The names in the folder (none for a missing one).
    static std::set<std::string> names();
    static bool holds(const std::string& name);
};

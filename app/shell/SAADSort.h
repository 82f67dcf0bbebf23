#pragma once
// The order in which the advertising pages try their sources: the default names that the stored
// configuration (a dictionary of source name -> number) names, ascending by number; names outside the
// default list are ignored. Without a configuration (absent, not a dictionary, or empty) the default list.
// Equal numbers keep the default list's order.

#include <string>
#include <vector>

#include "Foundation/PlistValue.h"

namespace SAADSort {

std::vector<std::string> order(const std::vector<std::string>& defaultList, const PlistValue& configuration);

}  // namespace SAADSort

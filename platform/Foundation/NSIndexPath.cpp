/*
 * Prints section then row, so section 2, row 5 gives "{2 - 5}".
 */
#include "Foundation/NSIndexPath.h"

std::string NSIndexPath::description() const {
    return "{" + std::to_string(section) + " - " + std::to_string(row) + "}";
}

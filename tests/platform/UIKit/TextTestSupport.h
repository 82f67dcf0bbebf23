#pragma once
// Readable test output for the values the text tests compare.

#include <ostream>

#include "Foundation/NSRange.h"
#include "support/GeometryPrinters.h"

inline void PrintTo(const NSRange& range, std::ostream* out) { *out << NSStringFromRange(range); }

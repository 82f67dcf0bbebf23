#pragma once
// Readable test output for the values the text tests compare.

#include <ostream>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSRange.h"

inline void PrintTo(const NSRange& range, std::ostream* out) { *out << NSStringFromRange(range); }
inline void PrintTo(const CGSize& size, std::ostream* out) { *out << NSStringFromCGSize(size); }
inline void PrintTo(const CGRect& rect, std::ostream* out) { *out << NSStringFromCGRect(rect); }
inline void PrintTo(const CGPoint& point, std::ostream* out) { *out << NSStringFromCGPoint(point); }

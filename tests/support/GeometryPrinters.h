/*
 * GoogleTest picks these overloads by argument type, so a failed comparison shows a value's UIKit
 * text form instead of its raw bytes.
 */
#pragma once
// Readable geometry in test failures.

#include <ostream>

#include "CoreGraphics/CGGeometry.h"

inline void PrintTo(const CGPoint& p, std::ostream* os) { *os << NSStringFromCGPoint(p); }
inline void PrintTo(const CGSize& s, std::ostream* os) { *os << NSStringFromCGSize(s); }
inline void PrintTo(const CGRect& r, std::ostream* os) { *os << NSStringFromCGRect(r); }
inline void PrintTo(const UIEdgeInsets& i, std::ostream* os) { *os << NSStringFromUIEdgeInsets(i); }

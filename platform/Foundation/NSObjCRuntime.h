/*
 * Maps the platform's scalar names onto plain C++ types, with a not-found index and a three-way
 * comparison result.
 */
#pragma once
// The platform's basic scalar types.

#include <cstdint>

using NSUInteger = unsigned long;
using NSInteger = long;
using NSTimeInterval = double;
using BOOL = bool;
inline constexpr NSInteger NSNotFound = INT64_MAX;

enum NSComparisonResult : NSInteger { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };

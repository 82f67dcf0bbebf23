#pragma once
// gzip and zlib streams over the system zlib. Empty data comes back as it is; a stream that does not
// inflate cleanly gives nothing.

#include <optional>

#include "Foundation/NSData.h"

namespace Compression {

std::optional<NSData> hb_gzipInflate(const NSData& data);  // a gzip or zlib stream
std::optional<NSData> hb_zlibInflate(const NSData& data);
std::optional<NSData> hb_gzipDeflate(const NSData& data);
std::optional<NSData> hb_zlibDeflate(const NSData& data);

}  // namespace Compression

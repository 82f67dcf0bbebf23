#include "common/categories/NSData+Compression.h"

// The streams are the Foundation stand-in's: the same zlib settings (automatic header detection for
// gzip inflation, default level), with its bound on how far a stream may inflate.
namespace Compression {

std::optional<NSData> hb_gzipInflate(const NSData& data) { return data.gzipInflate(); }
std::optional<NSData> hb_zlibInflate(const NSData& data) { return data.zlibInflate(); }
std::optional<NSData> hb_gzipDeflate(const NSData& data) { return data.gzipDeflate(); }
std::optional<NSData> hb_zlibDeflate(const NSData& data) { return data.zlibDeflate(); }

}  // namespace Compression

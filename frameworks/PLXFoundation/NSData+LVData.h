#pragma once
// NSData(LVData): JPEG compression to a size, push-token text, Base64 both ways, and AES and triple
// DES in CBC mode with PKCS#7 padding. The caller gives every key and vector; the library holds none.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObjCRuntime.h"

#include "UIKit/Forward.h"

namespace LVData {

// JPEG of the image; q is both the first quality and the size limit in kilobytes (1000 bytes): the
// quality steps down from 0.9 by 0.01 while the result is larger, stopping when the size no longer
// changes. None for a missing image or one that does not encode.
std::optional<NSData> lv_compressOriginalImage(const std::shared_ptr<UIImage>& image, CGFloat compressionQuality);
// The token as hexadecimal digits (the data's description without "<", ">" and blanks).
std::string lv_replacingAPNsTokenWithData(const NSData& data);
// Decoded skipping characters outside the alphabet; none for an empty text (lv_checkEmptyWithString),
// a text that does not decode or an empty result.
std::optional<NSData> lv_transformDataWithBase64EncodedString(std::string_view text);
// Base64 cut into lines joined by CR LF: widths 64 and 76 as the platform's options, others in chunks of
// (width / 4) x 4 characters. One line when the width is 0, below 4 or not below the text's length.
// None for empty data.
std::optional<std::string> lv_transformBase64EncodedStringWithData(const NSData& data, NSUInteger wrapWidth);

// AES-CBC, PKCS#7. The key is the UTF-8 bytes of the text (16, 24 or 32 of them). The vector is the
// first 16 bytes of iv, a shorter one filled up with zeros. None when the cipher reports an error.
std::optional<NSData> lv_encryptedDataWithAESKey(const NSData& data, std::string_view key, const NSData& iv);
std::optional<NSData> lv_decryptedDataWithAESKey(const NSData& data, std::string_view key, const NSData& iv);
// Triple DES-CBC, PKCS#7: a 24-byte key, an 8-byte vector (filled up with zeros when shorter).
std::optional<NSData> lv_encryptedDataWith3DESKey(const NSData& data, std::string_view key, const NSData& iv);
std::optional<NSData> lv_decryptedDataWith3DEKey(const NSData& data, std::string_view key, const NSData& iv);

}  // namespace LVData

/*
 * Converts text between the UTF-8 it is held in and the bytes of other encodings, percent escapes
 * and files. Two private functions carry the encoding work: encode turns UTF-8 into bytes and
 * decode turns bytes into UTF-8, each switching on the encoding and leaving GB18030 to ICU. The
 * public functions for lengths, data, bytes and files are thin layers over that pair, so a change
 * there reaches them together. An empty optional means failure between these functions, and the
 * public layer turns it into 0, false, empty data or an NSError. Percent escaping works on the
 * UTF-8 bytes directly and shares only the code point decoder and the validity check.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include "Foundation/NSError.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringPrivate.h"

using namespace NSStringPrivate;

namespace {

// The ICU converter of the encodings that go through ICU, else nullptr.
const char* icuConverterName(NSStringEncoding encoding) {
    // The default branches of encode and decode both ask here, so an encoding ICU knows becomes
    // usable in both directions by giving its converter name here, as long as it has no case of
    // its own there.
    return encoding == NSGB18030StringEncoding ? "GB18030" : nullptr;
}

// Owns one ICU converter for the length of a call and closes it on every return path. A null
// handle means that ICU could not open the name, so callers test it before use. Copying is deleted
// because two owners would close the same handle.
struct Converter {
    UConverter* handle = nullptr;
    explicit Converter(const char* name) {
        UErrorCode status = U_ZERO_ERROR;
        handle = ucnv_open(name, &status);
        if (U_FAILURE(status)) handle = nullptr;
    }
    ~Converter() {
        if (handle) ucnv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
};

// Encodes through ICU. Empty optional when a character has no form in the encoding (unless lossy).
std::optional<std::string> icuEncode(const char* name, std::string_view text, bool lossy) {
    Converter converter(name);
    if (!converter.handle) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU's default is to write a substitute for a character it cannot map and report success. The
    // stop callback makes that an error, which is how the strict mode learns that the text does
    // not fit.
    if (!lossy) ucnv_setFromUCallBack(converter.handle, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::u16string u = NSString::utf16(text);
    // Four bytes per UTF-16 unit is enough for GB18030: a code point takes at most four bytes
    // there, and one outside the BMP already counts as two units. The 16 extra bytes keep the
    // buffer non-empty for an empty text.
    std::string out(u.size() * 4 + 16, '\0');
    int32_t n = ucnv_fromUChars(converter.handle, out.data(), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(u.data()), static_cast<int32_t>(u.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    // The buffer was sized for the worst case, so it is cut to the count that ICU returned;
    // otherwise the result would end in zero bytes.
    out.resize(static_cast<size_t>(n));
    return out;
}

// Strict in every case: the stop callback turns a malformed or unmapped sequence into an error,
// where ICU's default would put U+FFFD in the text and succeed.
std::optional<std::string> icuDecode(const char* name, std::string_view bytes) {
    Converter converter(name);
    if (!converter.handle) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.handle, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One unit per input byte is enough, since a GB18030 sequence of one, two or four bytes gives
    // one, one or at most two UTF-16 units.
    std::u16string u(bytes.size() + 16, u'\0');
    int32_t n = ucnv_toUChars(converter.handle, reinterpret_cast<UChar*>(u.data()), static_cast<int32_t>(u.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    u.resize(static_cast<size_t>(n));
    return NSString::fromUtf16(u);
}

// Writes each UTF-16 unit as two bytes, split by shifting, so the result does not depend on the
// byte order of the machine. Little-endian with a mark, "A" becomes FF FE 41 00.
std::string utf16Bytes(std::string_view text, bool bigEndian, bool byteOrderMark) {
    std::u16string u = NSString::utf16(text);
    std::string out;
    out.reserve(u.size() * 2 + 2);
    auto put = [&](char16_t c) {
        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        if (bigEndian) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    };
    // The mark goes through the same put as the text, so its own byte order shows the order of
    // what follows.
    if (byteOrderMark) put(0xFEFF);
    for (char16_t c : u) put(c);
    return out;
}

// bigEndian is only the starting assumption when readByteOrderMark is set: a mark overrides it and
// is skipped. Without that flag a leading mark is kept as the character U+FEFF. An odd byte count
// is refused first, which lets the loop read bytes in pairs without a further bounds check.
std::optional<std::string> utf16Text(std::string_view bytes, bool bigEndian, bool readByteOrderMark) {
    if (bytes.size() % 2) return std::nullopt;
    size_t i = 0;
    if (readByteOrderMark && bytes.size() >= 2) {
        unsigned char b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) bigEndian = true, i = 2;
        else if (b0 == 0xFF && b1 == 0xFE) bigEndian = false, i = 2;
    }
    std::u16string u;
    for (; i < bytes.size(); i += 2) {
        unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        // For the bytes 00 41, big-endian gives 0x0041 and little-endian gives 0x4100.
        u += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    // Unpaired surrogates are not text.
    for (size_t k = 0; k < u.size(); ++k) {
        // fromUtf16 would replace a lone half with U+FFFD, so the check has to come before it for
        // bad input to be reported as a failure.
        if (U16_IS_LEAD(u[k])) {
            if (k + 1 >= u.size() || !U16_IS_TRAIL(u[k + 1])) return std::nullopt;
            // Steps over the second half of the pair, which the next round would otherwise take
            // for an unpaired one.
            ++k;
        } else if (U16_IS_TRAIL(u[k])) {
            return std::nullopt;
        }
    }
    return NSString::fromUtf16(u);
}

// The text in the encoding; empty optional when it has no exact form there.
std::optional<std::string> encode(std::string_view text, NSStringEncoding encoding, bool lossy) {
    switch (encoding) {
    case NSUTF8StringEncoding:
        if (NSString::isValidUTF8(text)) return std::string(text);
        if (!lossy) return std::nullopt;
        return NSString::fromUtf16(NSString::utf16(text));  // ill-formed bytes become U+FFFD
    case NSASCIIStringEncoding:
    case NSISOLatin1StringEncoding: {
        // Both encodings store a code point as the byte of the same value, so only the limit
        // differs. "é" (U+00E9) becomes the byte E9 in Latin-1, but exceeds 0x7F and fails in
        // ASCII, or becomes "?" when lossy.
        char32_t limit = encoding == NSASCIIStringEncoding ? 0x7F : 0xFF;
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size();) {
            auto d = decodeUtf8(text, i);
            // The size also counts for an ill-formed sequence, so the loop moves on past it and a
            // lossy conversion writes one "?" for the whole sequence, not one per byte.
            i += d.size;
            if (d.valid && d.codePoint <= limit) {
                out += static_cast<char>(d.codePoint);
            } else {
                if (!lossy) return std::nullopt;
                out += '?';
            }
        }
        return out;
    }
    case NSUnicodeStringEncoding:
        // Checked up front because utf16 reads ill-formed bytes as U+FFFD, which would then be
        // encoded as if it had been in the text. The other UTF-16 cases and the ICU branch check
        // for the same reason.
        if (!lossy && !NSString::isValidUTF8(text)) return std::nullopt;
        return utf16Bytes(text, false, true);
    case NSUTF16BigEndianStringEncoding:
    case NSUTF16LittleEndianStringEncoding:
        if (!lossy && !NSString::isValidUTF8(text)) return std::nullopt;
        return utf16Bytes(text, encoding == NSUTF16BigEndianStringEncoding, false);
    default:
        if (const char* name = icuConverterName(encoding)) {
            if (!lossy && !NSString::isValidUTF8(text)) return std::nullopt;
            return icuEncode(name, text, lossy);
        }
        return std::nullopt;
    }
}

// The reverse of encode, but with no lossy mode: one invalid sequence makes the whole result an
// empty optional.
std::optional<std::string> decode(std::string_view bytes, NSStringEncoding encoding) {
    switch (encoding) {
    case NSUTF8StringEncoding:
        if (!NSString::isValidUTF8(bytes)) return std::nullopt;
        return std::string(bytes);
    case NSASCIIStringEncoding:
    case NSISOLatin1StringEncoding: {
        std::string out;
        out.reserve(bytes.size());
        for (unsigned char c : bytes) {
            if (encoding == NSASCIIStringEncoding && c >= 0x80) return std::nullopt;
            // A Latin-1 byte is its own code point, so E9 is appended as the two UTF-8 bytes C3
            // A9. The loop variable is unsigned so that bytes from 0x80 up do not turn negative.
            appendUtf8(out, c);
        }
        return out;
    }
    // Without a byte-order mark UTF-16 is read big-endian, as the platform read it.
    case NSUnicodeStringEncoding: return utf16Text(bytes, true, true);
    case NSUTF16BigEndianStringEncoding: return utf16Text(bytes, true, false);
    case NSUTF16LittleEndianStringEncoding: return utf16Text(bytes, false, false);
    default:
        if (const char* name = icuConverterName(encoding)) return icuDecode(name, bytes);
        return std::nullopt;
    }
}

// The value of one hex digit in either case, or -1 for another character, which the caller must
// test before combining digits.
int percentHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace NSString {

bool isValidUTF8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        // ASCII bytes are valid by themselves, so they skip the full decoder. An empty input
        // passes as valid.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        auto d = decodeUtf8(bytes, i);
        if (!d.valid) return false;
        i += d.size;
    }
    return true;
}

NSUInteger lengthOfBytesUsingEncoding(std::string_view text, NSStringEncoding encoding) {
    // Well-formed UTF-8 is already in its target form, so its size is the answer without making a
    // copy. Other encodings are really converted and measured; NSUnicodeStringEncoding therefore
    // includes the byte-order mark, and "A" counts 4 bytes.
    if (encoding == NSUTF8StringEncoding && isValidUTF8(text)) return text.size();
    auto bytes = encode(text, encoding, false);
    return bytes ? bytes->size() : 0;
}

bool canBeConvertedToEncoding(std::string_view text, NSStringEncoding encoding) {
    return encode(text, encoding, false).has_value();
}

NSData dataUsingEncoding(std::string_view text, NSStringEncoding encoding, bool allowLossyConversion) {
    auto bytes = encode(text, encoding, allowLossyConversion);
    // Empty data can also be the correct result for an empty text, so the two cases cannot be told
    // apart from the return value alone.
    return bytes ? NSData::dataWithString(*bytes) : NSData();
}

std::optional<std::string> initWithData(const NSData& data, NSStringEncoding encoding) {
    return decode(std::string_view(reinterpret_cast<const char*>(data.bytes()), data.length()), encoding);
}

std::optional<std::string> initWithBytes(const void* bytes, NSUInteger length, NSStringEncoding encoding) {
    // A null pointer is accepted only with length 0, where it reads as empty input.
    if (!bytes && length) return std::nullopt;
    return decode(std::string_view(static_cast<const char*>(bytes), length), encoding);
}

std::string stringByAddingPercentEncodingWithAllowedCharacters(std::string_view text, const NSCharacterSet& allowed) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto d = decodeUtf8(text, i);
        // Membership is tested per code point but escaping is done per byte: a disallowed "é"
        // becomes %C3%A9. Ill-formed bytes are escaped whatever the set holds. "%" gets no special
        // treatment, so a set that allows it leaves existing escapes in the text as they are.
        if (d.valid && allowed.characterIsMember(d.codePoint)) {
            out.append(text.substr(i, d.size));
        } else {
            for (size_t k = 0; k < d.size; ++k) {
                unsigned char byte = static_cast<unsigned char>(text[i + k]);
                out += '%';
                out += digits[byte >> 4];
                out += digits[byte & 15];
            }
        }
        i += d.size;
    }
    return out;
}

std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" at the start has size 3 and passes, "%4" has
        // size 2 and fails.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = percentHexValue(text[i + 1]), lo = percentHexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit is the high half of the byte: C and 3 give 12 * 16 + 3 = 195, which is
        // 0xC3.
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    // Validity is checked on the finished bytes because one character may span several escapes:
    // "%C3%A9" is valid as a whole, while "%C3" alone is refused.
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

std::optional<std::string> stringWithContentsOfFile(const std::string& path, NSStringEncoding encoding, NSError* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Saved at once, since the library calls that build the message below may change errno.
        int code = errno;
        NSDictionary info;
        info[NSLocalizedDescriptionKey] = "The file \xE2\x80\x9C" + lastPathComponent(path) +
                                          "\xE2\x80\x9D couldn\xE2\x80\x99t be opened.";
        info["NSFilePath"] = path;
        NSErrorSet(error, NSError::errorWithDomain(NSCocoaErrorDomain, code == ENOENT ? 260 : 257, std::move(info)));
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Decoding starts after the whole file is in memory, so a sequence is not cut at a read
    // boundary. The stream is binary, which keeps line ends and other bytes unchanged for the
    // decoder.
    auto text = decode(bytes.str(), encoding);
    if (!text) {
        NSDictionary info;
        info[NSLocalizedDescriptionKey] = "The file \xE2\x80\x9C" + lastPathComponent(path) +
                                          "\xE2\x80\x9D couldn\xE2\x80\x99t be opened using the text encoding.";
        info["NSFilePath"] = path;
        NSErrorSet(error, NSError::errorWithDomain(NSCocoaErrorDomain, 261, std::move(info)));
    }
    return text;
}

bool writeToFile(std::string_view text, const std::string& path, bool atomically, NSStringEncoding encoding,
                 NSError* error) {
    // The text is encoded strictly before the path is touched, so a text that does not fit the
    // encoding leaves an existing file as it was.
    auto bytes = encode(text, encoding, false);
    if (!bytes) {
        NSDictionary info;
        info[NSLocalizedDescriptionKey] = std::string("The text could not be written in the encoding.");
        info["NSFilePath"] = path;
        NSErrorSet(error, NSError::errorWithDomain(NSCocoaErrorDomain, 517, std::move(info)));
        return false;
    }
    // The atomic writer is handed the error pointer and reports through it. The plain writer below
    // gives back only a code, so the NSError for it is built here.
    if (atomically) return NimbravaWriteFileAtomically(path, *bytes, std::nullopt, error);
    int code = 0;
    if (!NimbravaWriteFile(path, *bytes, &code)) {
        NSDictionary info;
        info[NSLocalizedDescriptionKey] = std::string("The file couldn\xE2\x80\x99t be saved.");
        info["NSFilePath"] = path;
        info["NSPOSIXErrorDescription"] = std::string(std::strerror(code));
        NSErrorSet(error, NSError::errorWithDomain(NSCocoaErrorDomain, 512, std::move(info)));
        return false;
    }
    return true;
}

}  // namespace NSString

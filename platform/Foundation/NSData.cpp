/*
 * Builds byte values and turns them into other forms: hexadecimal and Base64 text, deflated or
 * inflated bytes, a checksum, and files on disk. The public methods choose options and hand the
 * harder work to helpers in unnamed namespaces: both Base64 decoders share one loop, and the gzip
 * and zlib methods differ only in the window bits they pass. Conversions return a new value and
 * leave the receiver unchanged. Decoding, compression and reading report failure as an empty
 * optional; the file methods also turn an errno into a Cocoa error with readable text.
 */
#include "Foundation/NSData.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"

NSData NSData::dataWithBytes(const void* bytes, NSUInteger length) {
    auto* begin = static_cast<const uint8_t*>(bytes);
    // A null pointer gives empty data whatever the length says.
    return NSData(begin ? std::vector<uint8_t>(begin, begin + length) : std::vector<uint8_t>());
}

NSData NSData::dataWithString(std::string_view text) { return dataWithBytes(text.data(), text.size()); }

// The source must not lie inside this object's own buffer: vector insertion does not accept a
// range of itself.
void NSData::appendBytes(const void* bytes, NSUInteger length) {
    if (!bytes) return;
    auto* begin = static_cast<const uint8_t*>(bytes);
    _bytes.insert(_bytes.end(), begin, begin + length);
}

NSData NSData::subdataWithRange(NSUInteger location, NSUInteger length) const {
    // This test comes first so that the subtraction below cannot wrap. A range running past the
    // end is cut short: with 10 bytes, location 8 and length 5 give the last 2.
    if (location >= _bytes.size()) return {};
    length = std::min<NSUInteger>(length, _bytes.size() - location);
    return NSData(std::vector<uint8_t>(_bytes.begin() + location, _bytes.begin() + location + length));
}

// MARK: - Hexadecimal

namespace {
constexpr char hexDigits[] = "0123456789abcdef";
}

std::string NSData::hexString() const {
    std::string out;
    out.reserve(_bytes.size() * 2);
    for (uint8_t byte : _bytes) {
        // The high four bits come first: 0x1f gives '1', then 'f'.
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 15];
    }
    return out;
}

std::string NSData::description() const {
    std::string out = "<";
    out.reserve(2 + _bytes.size() * 2 + _bytes.size() / 4);
    for (size_t i = 0; i < _bytes.size(); ++i) {
        // The space goes before bytes 4, 8, 12 and so on, so neither end of the text gets one.
        if (i > 0 && i % 4 == 0) out += ' ';
        out += hexDigits[_bytes[i] >> 4];
        out += hexDigits[_bytes[i] & 15];
    }
    return out + ">";
}

// MARK: - Base64

namespace {
constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Cannot clash with a real entry, since alphabet values run from 0 to 63.
constexpr uint8_t notInAlphabet = 0xff;

// The reverse of the alphabet, indexed by character code. It is built on the first call and then
// shared; initialization of a local static is thread-safe.
const std::array<uint8_t, 256>& base64Values() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> values;
        values.fill(notInAlphabet);
        for (uint8_t i = 0; i < 64; ++i) values[static_cast<uint8_t>(base64Alphabet[i])] = i;
        return values;
    }();
    return table;
}

// Shifts six bits per character into group and emits three bytes after every fourth one. Padding
// is only counted in the loop; whether it fits the number of characters is judged at the end.
std::optional<NSData> decodeBase64(const uint8_t* text, size_t length, NSUInteger options) {
    const bool ignoreUnknown = options & NSDataBase64DecodingIgnoreUnknownCharacters;
    const auto& values = base64Values();
    std::vector<uint8_t> out;
    out.reserve(length / 4 * 3 + 3);
    uint32_t group = 0;
    size_t collected = 0, padding = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        uint8_t value = values[c];
        if (value == notInAlphabet) {
            // Skipped before the padding test below, so with this option a line end after "==" is
            // still accepted.
            if (ignoreUnknown) continue;
            return std::nullopt;
        }
        if (padding > 0) return std::nullopt;  // data after the padding
        group = (group << 6) | value;
        if (++collected % 4 == 0) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
        }
    }
    // Complete groups only: two or three characters of a last group need their "==" or "=".
    if ((collected + padding) % 4 != 0 || padding > 2) return std::nullopt;
    // One leftover character cannot get here, as it would need three "=". Two carry 12 bits, of
    // which the low 4 are filler: "QQ==" gives 1040, and 1040 >> 4 is 65, "A". Three carry 18 bits
    // with 2 of filler, hence the shifts by 10 and 2.
    switch (collected % 4) {
    case 2: out.push_back(static_cast<uint8_t>(group >> 4)); break;
    case 3:
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
        break;
    default: break;
    }
    return NSData(std::move(out));
}
}  // namespace

std::optional<NSData> NSData::initWithBase64EncodedString(std::string_view text, NSDataBase64DecodingOptions options) {
    return decodeBase64(reinterpret_cast<const uint8_t*>(text.data()), text.size(), options);
}

std::optional<NSData> NSData::initWithBase64EncodedData(const NSData& base64, NSDataBase64DecodingOptions options) {
    return decodeBase64(base64.bytes(), base64.length(), options);
}

std::string NSData::base64EncodedStringWithOptions(NSDataBase64EncodingOptions options) const {
    size_t lineLength = 0;
    // If both line lengths are set, 64 wins.
    if (options & NSDataBase64Encoding64CharacterLineLength)
        lineLength = 64;
    else if (options & NSDataBase64Encoding76CharacterLineLength)
        lineLength = 76;
    std::string lineEnd;
    // CR is added before LF, so choosing both gives the usual CR LF order.
    if (options & NSDataBase64EncodingEndLineWithCarriageReturn) lineEnd += '\r';
    if (options & NSDataBase64EncodingEndLineWithLineFeed) lineEnd += '\n';
    if (lineEnd.empty()) lineEnd = "\r\n";

    std::string plain;
    plain.reserve((_bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= _bytes.size(); i += 3) {
        uint32_t group = (_bytes[i] << 16) | (_bytes[i + 1] << 8) | _bytes[i + 2];
        plain += base64Alphabet[(group >> 18) & 63];
        plain += base64Alphabet[(group >> 12) & 63];
        plain += base64Alphabet[(group >> 6) & 63];
        plain += base64Alphabet[group & 63];
    }
    if (size_t rest = _bytes.size() - i; rest > 0) {
        // One or two bytes remain, and the missing ones count as zero bits. The single byte "A"
        // (65) yields the values 16 and 16, so the text is "QQ==".
        uint32_t group = (_bytes[i] << 16) | (rest == 2 ? _bytes[i + 1] << 8 : 0);
        plain += base64Alphabet[(group >> 18) & 63];
        plain += base64Alphabet[(group >> 12) & 63];
        plain += rest == 2 ? base64Alphabet[(group >> 6) & 63] : '=';
        plain += '=';
    }
    if (lineLength == 0 || plain.size() <= lineLength) return plain;

    std::string wrapped;
    // 100 bytes encode to 136 characters; at 64 per line that is 64 + 64 + 8 with two line ends,
    // and 136 / 64 is 2.
    wrapped.reserve(plain.size() + plain.size() / lineLength * lineEnd.size());
    for (size_t start = 0; start < plain.size(); start += lineLength) {
        if (start > 0) wrapped += lineEnd;
        wrapped.append(plain, start, lineLength);
    }
    return wrapped;
}

NSData NSData::base64EncodedDataWithOptions(NSDataBase64EncodingOptions options) const {
    return dataWithString(base64EncodedStringWithOptions(options));
}

// MARK: - Compression

namespace {
// For zlib, 15 asks for a 32 KiB window in a zlib wrapper. Adding 16 selects the gzip wrapper
// instead, and adding 32, valid only for inflating, accepts either by its header.
constexpr int zlibWindowBits = 15;
constexpr int gzipWindowBits = 15 + 16;
constexpr int detectHeaderWindowBits = 15 + 32;
constexpr size_t chunkSize = 16384;

// Feeds the input in pieces and collects output a chunk at a time until zlib reports the end of
// the stream. Every way out after a successful init must call deflateEnd, which frees zlib's
// state.
std::optional<NSData> deflateBytes(const std::vector<uint8_t>& input, int level, int windowBits) {
    if (input.empty()) return NSData();
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    size_t consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < input.size()) {
            // avail_in is an unsigned int, so input larger than UINT_MAX has to go in several
            // pieces.
            size_t piece = std::min<size_t>(input.size() - consumed, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input.data() + consumed);
            stream.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        size_t used = out.size();
        out.resize(used + chunkSize);
        // Set again on each pass, because the resize may have moved the buffer.
        stream.next_out = out.data() + used;
        stream.avail_out = chunkSize;
        // Z_FINISH starts once the last piece has been handed over, and is repeated until
        // Z_STREAM_END. No new input may follow it, which holds because consumed has then reached
        // the input size.
        status = deflate(&stream, consumed == input.size() ? Z_FINISH : Z_NO_FLUSH);
        out.resize(used + chunkSize - stream.avail_out);
        // Z_BUF_ERROR only means that no progress was possible this time; the next pass brings
        // fresh output room.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            deflateEnd(&stream);
            return std::nullopt;
        }
    }
    deflateEnd(&stream);
    return NSData(std::move(out));
}

// Mirrors deflateBytes, but the output size is unknown and bounded by the caller. Only a stream
// that reaches its own end within maximumLength counts as success; partial output is dropped.
std::optional<NSData> inflateBytes(const std::vector<uint8_t>& input, int windowBits, NSUInteger maximumLength) {
    if (input.empty()) return NSData();
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    size_t consumed = 0;
    bool ended = false;
    while (!ended) {
        if (stream.avail_in == 0 && consumed < input.size()) {
            size_t piece = std::min<size_t>(input.size() - consumed, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input.data() + consumed);
            stream.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        size_t used = out.size();
        // Grow by half again (at most 16 MiB a step), never past one byte over the bound.
        size_t room = std::max<size_t>(chunkSize, std::min<size_t>(used / 2, 1024 * chunkSize));
        room = std::min<size_t>(room, UINT_MAX);
        // The extra byte tells "exactly at the bound" from "past it": with a bound of 100 the
        // first step offers 101 bytes, and filling the last one means the output is too long. The
        // subtraction cannot wrap, since the loop stops as soon as out exceeds the bound.
        if (size_t left = maximumLength - used; left < room) room = left + 1;
        out.resize(used + room);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(room);
        int status = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + room - stream.avail_out);
        if (status == Z_STREAM_END) {
            ended = true;
        } else if (status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == input.size()) {
            break;  // truncated: the stream wants more input than there is
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            break;  // corrupt, or not compressed at all
        }
        if (out.size() > maximumLength) break;
    }
    inflateEnd(&stream);
    if (!ended || out.size() > maximumLength) return std::nullopt;
    return NSData(std::move(out));
}

bool validLevel(int level) { return level == Z_DEFAULT_COMPRESSION || (level >= 0 && level <= 9); }
}  // namespace

std::optional<NSData> NSData::gzipDeflate(int level) const {
    // Checked before the shortcut for empty input, so level 12 fails even on empty data.
    if (!validLevel(level)) return std::nullopt;
    return deflateBytes(_bytes, level, gzipWindowBits);
}

std::optional<NSData> NSData::zlibDeflate(int level) const {
    if (!validLevel(level)) return std::nullopt;
    return deflateBytes(_bytes, level, zlibWindowBits);
}

std::optional<NSData> NSData::gzipInflate(NSUInteger maximumLength) const {
    return inflateBytes(_bytes, detectHeaderWindowBits, maximumLength);
}

std::optional<NSData> NSData::zlibInflate(NSUInteger maximumLength) const {
    return inflateBytes(_bytes, zlibWindowBits, maximumLength);
}

bool NSData::isGzippedData() const { return _bytes.size() >= 2 && _bytes[0] == 0x1f && _bytes[1] == 0x8b; }

// crc32_z takes a size_t length, so large data needs no splitting. Empty data gives 0.
uint32_t NSData::crc32() const { return static_cast<uint32_t>(::crc32_z(0, _bytes.data(), _bytes.size())); }

// MARK: - Files

namespace {
std::string displayFileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Keeps the path and the original errno in the user info, so a caller can still tell apart causes
// that share one Cocoa code.
void setFileError(NSError* error, long code, const std::string& path, int posixCode, const std::string& text) {
    NSErrorSet(error, NSError::errorWithDomain(NSCocoaErrorDomain, code,
                                               {{NSLocalizedDescriptionKey, text},
                                                {"NSFilePath", path},
                                                {"NSPOSIXErrorCode", static_cast<long long>(posixCode)}}));
}

void setFileReadError(NSError* error, const std::string& path, int posixCode) {
    std::string name = "\u201c" + displayFileName(path) + "\u201d";
    switch (posixCode) {
    case ENOENT:
    case ENOTDIR:
        return setFileError(error, NSFileReadNoSuchFileError, path, posixCode,
                            "The file " + name + " couldn\u2019t be opened because there is no such file.");
    case EACCES:
    case EPERM:
        return setFileError(error, NSFileReadNoPermissionError, path, posixCode,
                            "The file " + name + " couldn\u2019t be opened because you don\u2019t have permission to view it.");
    default:
        return setFileError(error, NSFileReadUnknownError, path, posixCode, "The file " + name + " couldn\u2019t be opened.");
    }
}

void setWriteError(NSError* error, const std::string& path, int posixCode) {
    std::string name = "\u201c" + displayFileName(path) + "\u201d";
    switch (posixCode) {
    case ENOENT:
    case ENOTDIR:
        return setFileError(error, NSFileNoSuchFileError, path, posixCode,
                            "The folder " + name + " doesn\u2019t exist.");
    case EACCES:
    case EPERM:
    case EROFS:
        return setFileError(error, NSFileWriteNoPermissionError, path, posixCode,
                            "You don\u2019t have permission to save the file " + name + ".");
    case ENOSPC:
    case EDQUOT:
        return setFileError(error, NSFileWriteOutOfSpaceError, path, posixCode,
                            "The file " + name + " couldn\u2019t be saved because there isn\u2019t enough space.");
    default:
        return setFileError(error, NSFileWriteUnknownError, path, posixCode, "The file " + name + " couldn\u2019t be saved.");
    }
}
}  // namespace

std::optional<NSData> NSData::dataWithContentsOfFile(const std::string& path, NSError* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setFileReadError(error, path, errno);
        return std::nullopt;
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so it has to be refused here; EISDIR ends up as the
    // "unknown" read error.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        setFileReadError(error, path, EISDIR);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The size is only a hint for the reservation. The loop reads to the end of the file, so one
    // that grows or reports size 0 is still read whole.
    if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered anything, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            int code = errno;
            ::close(fd);
            setFileReadError(error, path, code);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return NSData(std::move(bytes));
}

bool NSData::writeToFile(const std::string& path, bool atomically, NSError* error) const {
    // The platform writes only into an existing folder, atomically or not.
    auto folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // A bare file name has an empty parent and means the current directory, so it skips this
    // check. The error_code overload keeps is_directory from throwing; a folder that cannot be
    // examined is reported as missing too.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
        setWriteError(error, folder.string(), ENOENT);
        return false;
    }
    if (atomically) {
        // The platform keeps the mode of the file it replaces; in the home everything is private.
        std::optional<mode_t> mode;
        struct stat info {};
        // Only an existing regular file outside the home passes on its mode. The mask drops the
        // file type: 0100644 becomes 0644.
        if (!NimbravaIsInHomeDirectory(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            mode = info.st_mode & 07777;
        NSError failure;
        if (NimbravaWriteFileAtomically(path, string(), mode, &failure)) return true;
        // The failure's code is treated as an errno here and mapped to a Cocoa error.
        setWriteError(error, path, static_cast<int>(failure.code));
        return false;
    }
    int code = 0;
    if (NimbravaWriteFile(path, string(), &code)) return true;
    setWriteError(error, path, code);
    return false;
}

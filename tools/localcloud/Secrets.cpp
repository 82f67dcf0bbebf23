/*
 * Draws random values from OpenSSL's generator and turns passwords into salted scrypt hashes that
 * can be checked later. Both hashPassword and verifyPassword derive their key through scrypt(),
 * which first takes a slot in one process-wide gate, so either of them can throw HashingBusy.
 * Failures of the generator or of the derivation come back as empty strings, except in the token,
 * digit and password makers, which abort rather than return something predictable.
 */
#include "Secrets.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace LocalCloud {

namespace {

// N, r and p are written into each stored hash, and verifyPassword accepts no other values, so
// changing one makes the hashes already stored fail.
constexpr uint64_t kScryptN = 16384;
constexpr uint64_t kScryptR = 8;
constexpr uint64_t kScryptP = 1;
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
// N * r * 128 bytes, with room to spare.
constexpr uint64_t kScryptMaxMemory = 64ull * 1024 * 1024;

// Waiting beyond this many hashes would take longer than a client waits for its reply.
constexpr size_t kHashingQueueLimit = 224;

// Counts the running and waiting hashes under one mutex. Each enter() that returns must be matched
// by one leave(); an enter() that throws has taken no slot and must not be.
class HashingGate {
public:
    static HashingGate& shared() {
        static HashingGate gate;
        return gate;
    }
    void enter() {
        std::unique_lock lock(_mutex);
        // A newcomer that finds a free slot takes it at once, even if a woken waiter was about to;
        // that waiter's condition is then false again and it sleeps until the next leave().
        if (_running >= _slots) {
            if (_waiting >= _queueLimit) throw HashingBusy();
            ++_waiting;
            _free.wait(lock, [this] { return _running < _slots; });
            --_waiting;
        }
        ++_running;
    }
    void leave() {
        bool idle;
        {
            std::lock_guard lock(_mutex);
            --_running;
            // Decided under the lock but acted on after it, so the slow trim does not hold up
            // threads that are entering.
            idle = _running == 0 && _waiting == 0;
        }
        _free.notify_one();
        // The burst is over: hand the heap pages its threads freed back to the system.
        if (idle) malloc_trim(0);
    }
    size_t queueLimit() {
        std::lock_guard lock(_mutex);
        return _queueLimit;
    }
    void setQueueLimit(size_t limit) {
        std::lock_guard lock(_mutex);
        // Threads already waiting stay in the queue. With a limit of 0, a hash that finds no free
        // slot is refused at once.
        _queueLimit = limit;
    }

private:
    std::mutex _mutex;
    std::condition_variable _free;
    // hardware_concurrency() may return 0 when the count is unknown; the floor of 2 keeps the gate
    // from blocking forever.
    const size_t _slots = std::max(2u, std::thread::hardware_concurrency());
    size_t _running = 0;
    size_t _waiting = 0;
    size_t _queueLimit = kHashingQueueLimit;
};

std::string scrypt(std::string_view password, std::string_view salt, uint64_t n, uint64_t r, uint64_t p) {
    HashingGate& gate = HashingGate::shared();
    gate.enter();
    // Gives the slot back on each way out, a failed derivation or an exception included. It is
    // made after enter(), so a refused entry does not release a slot it never had.
    struct Leave {
        HashingGate& gate;
        ~Leave() { gate.leave(); }
    } leave{gate};
    std::string key(kKeyBytes, '\0');
    if (EVP_PBE_scrypt(password.data(), password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                       salt.size(), n, r, p, kScryptMaxMemory, reinterpret_cast<unsigned char*>(key.data()),
                       key.size()) != 1)
        return {};
    return key;
}

// Lower case only, as hexText writes it; "A" gives -1.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// On false, `bytes` may hold the part decoded before the bad digit, so callers must not use it.
bool bytesFromHex(std::string_view text, std::string* bytes) {
    if (text.size() % 2) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(char(high * 16 + low));
    }
    return true;
}

// Empty parts are kept: "a$$b" gives three and an empty text gives one. The parts are views into
// `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// A uniformly random index below `bound` (rejection sampling, no modulo bias).
size_t randomBelow(size_t bound) {
    // Bytes from the last whole multiple of `bound` upward are drawn again. For 10 the limit is
    // 256 - 6 = 250, so each remainder comes from exactly 25 byte values. `bound` must be from 1
    // to 256: zero would divide by zero, and a larger one gives limit 0 and an endless loop.
    const unsigned limit = 256 - 256 % bound;
    for (;;) {
        unsigned char byte;
        if (RAND_bytes(&byte, 1) != 1) std::abort();  // no randomness: nothing safe left to hand out
        if (byte < limit) return byte % bound;
    }
}

}  // namespace

std::string randomBytes(size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(count)) != 1) return {};
    return bytes;
}

std::string randomToken(size_t bytes) {
    const std::string random = randomBytes(bytes);
    // randomBytes reports failure as an empty string, which would otherwise become an empty token.
    if (random.size() != bytes) std::abort();
    return hexText(random);
}

std::string randomDigits(size_t count) {
    std::string digits;
    for (size_t i = 0; i < count; ++i) digits.push_back(char('0' + randomBelow(10)));
    return digits;
}

std::string randomPassword(size_t length) {
    // I, O, l, 0 and 1 are left out because they are easily mistaken for one another. That leaves
    // 24 + 25 + 8 = 57 characters.
    static constexpr std::string_view kUpper = "ABCDEFGHJKLMNPQRSTUVWXYZ", kLower = "abcdefghijkmnopqrstuvwxyz",
                                      kDigits = "23456789";
    const std::string all = std::string(kUpper) + std::string(kLower) + std::string(kDigits);
    // A password lacking one of the three kinds is thrown away whole; patching in a missing
    // character would make some passwords likelier than others. `length` must be at least 3, or
    // the loop cannot end.
    for (;;) {
        std::string password;
        for (size_t i = 0; i < length; ++i) password.push_back(all[randomBelow(all.size())]);
        const auto has = [&](std::string_view set) { return password.find_first_of(set) != std::string::npos; };
        if (has(kUpper) && has(kLower) && has(kDigits)) return password;
    }
}

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return hexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string hmacSha256Hex(std::string_view key, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    return hexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must be compared
    // first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

size_t hashingQueueLimit() { return HashingGate::shared().queueLimit(); }
void setHashingQueueLimit(size_t limit) { HashingGate::shared().setQueueLimit(limit); }

std::string hashPassword(std::string_view password) {
    const std::string salt = randomBytes(kSaltBytes);
    if (salt.size() != kSaltBytes) return {};
    const std::string key = scrypt(password, salt, kScryptN, kScryptR, kScryptP);
    if (key.empty()) return {};
    return "scrypt$" + std::to_string(kScryptN) + "$" + std::to_string(kScryptR) + "$" + std::to_string(kScryptP) +
           "$" + hexText(salt) + "$" + hexText(key);
}

bool verifyPassword(std::string_view password, std::string_view hash) {
    const auto parts = split(hash, '$');
    // A hash has six parts: the word, N, r, p, 32 hex digits of salt and 64 of key.
    if (parts.size() != 6 || parts[0] != "scrypt") return false;
    // Only the parameters this service writes: a stored hash cannot ask for unbounded work.
    if (parts[1] != std::to_string(kScryptN) || parts[2] != std::to_string(kScryptR) ||
        parts[3] != std::to_string(kScryptP))
        return false;
    std::string salt, expected;
    if (!bytesFromHex(parts[4], &salt) || !bytesFromHex(parts[5], &expected) || expected.size() != kKeyBytes) return false;
    const std::string key = scrypt(password, salt, kScryptN, kScryptR, kScryptP);
    // An empty key means the derivation failed, which counts as a mismatch.
    return !key.empty() && constantTimeEqual(key, expected);
}

}  // namespace LocalCloud

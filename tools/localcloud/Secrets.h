#pragma once
// Random values, digests and password hashes of the local cloud service (OpenSSL).

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace LocalCloud {

// Cryptographically random bytes; empty on failure of the generator.
std::string randomBytes(size_t count);
// A random token of `bytes` random bytes, written as lower-case hexadecimal.
std::string randomToken(size_t bytes = 32);
// `count` random decimal digits, each digit equally likely.
std::string randomDigits(size_t count);
// A random password of `length` letters and digits holding at least one upper-case letter, one lower-case
// letter and one digit.
std::string randomPassword(size_t length);

std::string hexText(std::string_view bytes);
std::string sha256Hex(std::string_view text);
std::string hmacSha256Hex(std::string_view key, std::string_view text);
// Equal texts, compared in time that depends only on their lengths.
bool constantTimeEqual(std::string_view a, std::string_view b);

// Password hashes take 16 MiB and a core's time each: at most about one per core runs at once, the others wait
// their turn. Past `hashingQueueLimit` waiting, a hash is refused at once with HashingBusy, so a burst gets a
// quick refusal instead of a long wait. Memory a burst took is given back when the last hash ends.
struct HashingBusy : std::runtime_error {
    HashingBusy() : std::runtime_error("password hashing is busy") {}
};
size_t hashingQueueLimit();
void setHashingQueueLimit(size_t limit);

// "scrypt$N$r$p$<salt hex>$<key hex>" of the password with a fresh 16-byte salt; empty on failure.
std::string hashPassword(std::string_view password);
// Whether the password matches a hash made by hashPassword; false for a malformed hash.
bool verifyPassword(std::string_view password, std::string_view hash);

}  // namespace LocalCloud

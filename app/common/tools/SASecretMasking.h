#pragma once
// The one rule for what no log may hold. A member is secret when its name, compared without case and
// without "_", "-" and ".", holds password, pwd, passwd, token, tiken, secret, cookie, authorization,
// authvalue, verifyvalue, verifycode, verificationcode, smscode, validatecode, openid, workingkey, encryptiv
// (an alarm picture's key and IV), signature (a signed address's "Signature" query) or operationcode (a
// one-time remote-operation code), or is "ct" (a device's verification code), or is "code" where codes are
// secret (everywhere but the top of a reply and the texts that carry reply codes). The whole value under a secret name is masked, an object or a list
// too; in texts, JSON members (also escaped, at any depth), description lines (password = x;), query pairs,
// their percent-encoded forms and a "Bearer ..." value are masked.

#include <string>
#include <string_view>

#include "Foundation/PlistValue.h"

namespace SASecretMasking {

// The mask that stands for a secret value.
inline constexpr const char* kMask = "***";

bool isSecretName(std::string_view name, bool codeIsSecret = true);

// The text with every secret value replaced by the mask and every other byte as it stands.
std::string maskedText(const std::string& text, bool codeIsSecret = true);

// A text read as a value: one that holds a JSON object or list is masked as that value (codes secret inside)
// and written back as JSON; any other is masked as text.
std::string maskedTextValue(const std::string& text, bool codeIsSecret = true);

// Dictionary members by name (codeIsSecret applies to this level only; below it codes are secret), strings as
// text values, bytes whole; past a depth no sensible value reaches, the mask.
PlistValue maskedValue(const PlistValue& value, bool codeIsSecret = true);

}  // namespace SASecretMasking

#pragma once
// The request debug log of the service clients and the token renewal: one entry a request, appended to
// Documents/RequestManageLOG/<sub-folder>/<today>/<today>.log (files 0600, folders 0700) while the
// developer switch is on. No secret reaches it: a member is secret when its name, compared without case
// and without "_", "-" and ".", holds password, pwd, passwd, token, tiken, secret, cookie, authorization,
// authvalue, verifyvalue, verifycode, verificationcode, smscode or validatecode, or is "code" anywhere
// but at the top of a reply (a verification code in the request, the reply's own code left readable).
// The whole value under a secret name is masked, an object or a list too; texts that hold JSON are
// masked inside at any depth and written back as text; escaped JSON, percent-encoded and query forms
// ("password%22%3A%22...", "password=...") and a "Bearer ..." value are masked in any text.

#include <string>

#include "Foundation/PlistValue.h"

namespace SARequestLog {

// The mask that stands for a secret value.
inline constexpr const char* kMask = "***";

// The user default "accountCenterLOG"; when it holds nothing, the settings' requestLog.
bool isOn();
// {"in": the request's parameters (when there are any), "out": the reply (when there is one)}, masked.
PlistValue recordDictWithIn(const PlistValue& in, const PlistValue& out);
// A reply (or any value) masked: its own top-level "code" stays readable.
PlistValue masked(const PlistValue& value);
// Appends "\n[%@] %@  ErrorCode:%@\n%@" (local time, base URL and path, code text, the record as text)
// to the day's file of the sub-folder when the switch is on; the record is masked again on the way.
void write(const std::string& subFolder, const std::string& apiText, const std::string& codeText,
           const PlistValue& record);

}  // namespace SARequestLog

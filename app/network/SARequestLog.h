#pragma once
// The request debug log of the service clients and the token renewal: one entry a request, appended to
// Documents/RequestManageLOG/<sub-folder>/<today>/<today>.log (files 0600, folders 0700) while the
// developer switch is on. No secret reaches it: the masking is the one rule of every log
// (common/tools/SASecretMasking.h), a verification "code" secret in the request and the reply's own
// top-level code left readable. Texts that hold JSON are masked inside at any depth and written back as text.

#include <string>

#include "Foundation/PlistValue.h"
#include "common/tools/SASecretMasking.h"

namespace SARequestLog {

// The mask that stands for a secret value.
inline constexpr const char* kMask = SASecretMasking::kMask;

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

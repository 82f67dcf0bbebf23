/*
 * Turns a reply code into a localised text through a fixed list: 1001 is looked up as
 * "message_code_1001", while an unlisted 1007 gives an empty text.
 */
#include "messages/SAMessageTools.h"

#include <algorithm>
#include <array>

#include "Foundation/NSBundle.h"

namespace {

// A code added here needs its localised text too, or the bare key is returned.
constexpr std::array<int64_t, 20> kExplainedCodes = {500,  1001, 1002, 1003, 1004, 1005, 1006, 2009, 3003, 3004,
                                                     3007, 3008, 3009, 3022, 3024, 3026, 3029, 3036, 3061, 6001};

}  // namespace

std::string SAMessageTools::getCodeMessageWithCode(int64_t code) {
    if (std::find(kExplainedCodes.begin(), kExplainedCodes.end(), code) == kExplainedCodes.end()) return {};
    return NSLocalizedString("message_code_" + std::to_string(code), "");
}

/*
 * Turns an error into text: a string stored under NSLocalizedDescriptionKey wins, otherwise domain
 * and code fill a generic sentence, which description() then quotes.
 */
#include "Foundation/NSError.h"

std::string NSError::localizedDescription() const {
    auto it = userInfo.find(NSLocalizedDescriptionKey);
    if (it != userInfo.end() && it->second.isString()) return it->second.stringValue();
    return "The operation couldn’t be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

std::string NSError::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription() + "\"";
}

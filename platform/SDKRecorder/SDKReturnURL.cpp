/*
 * Reads a return URL's query into a map of names and values and writes such a map back as a query,
 * both by way of URL components.
 */
#include "SDKRecorder/SDKReturnURL.h"

#include "Foundation/NSURL.h"
#include "Foundation/NSURLComponents.h"

SDKReturnURL::Parameters SDKReturnURL::parameters(const std::shared_ptr<NSURL>& URL) {
    Parameters found;
    auto components = URL ? NSURLComponents::componentsWithURL(URL, false) : nullptr;
    if (!components) return found;
    for (auto& item : components->queryItems().value_or(std::vector<NSURLQueryItem>{}))
        found.emplace(item.name, item.value.value_or(""));
    return found;
}

std::shared_ptr<NSURL> SDKReturnURL::withParameters(const std::string& address, const Parameters& parameters) {
    auto components = NSURLComponents::componentsWithString(address);
    if (!components) return nullptr;
    std::vector<NSURLQueryItem> items;
    for (auto& [name, value] : parameters) items.push_back(NSURLQueryItem::queryItemWithName(name, value));
    // With no parameters the query is left unset, so the address keeps the one it came with.
    if (!items.empty()) components->setQueryItems(items);
    return components->URL();
}

/*
 * Stores what is known of a reply ahead of its body; the HTTP form derives type and length from
 * the header fields, then hands them to the base initialiser.
 */
#include "Foundation/NSURLResponse.h"

#include <strings.h>

#include "Foundation/NSURL.h"

void NSURLResponse::initWithURL(std::shared_ptr<NSURL> URL, std::string MIMEType, long long expectedContentLength) {
    _URL = std::move(URL);
    _MIMEType = std::move(MIMEType);
    // Any negative length becomes the one value that callers compare with.
    _expectedContentLength = expectedContentLength < 0 ? NSURLResponseUnknownLength : expectedContentLength;
}

void NSHTTPURLResponse::initWithURL(std::shared_ptr<NSURL> URL, NSInteger statusCode, NSDictionary headerFields) {
    std::string type;
    long long length = NSURLResponseUnknownLength;
    for (const auto& [name, value] : headerFields) {
        if (strcasecmp(name.c_str(), "Content-Type") == 0) type = value.stringValue();
        if (strcasecmp(name.c_str(), "Content-Length") == 0) length = value.longLongValue();
    }
    // Without a ";" find gives npos and the whole value stays; "text/html ; charset=utf-8" leaves
    // a trailing blank for the loop below.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    NSURLResponse::initWithURL(std::move(URL), type, length);
    _statusCode = statusCode;
    // Moved only now, because the loop above reads the fields.
    _headerFields = std::move(headerFields);
}

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const {
    for (const auto& [name, value] : _headerFields)
        if (strcasecmp(name.c_str(), field.c_str()) == 0) return value.stringValue();
    return {};
}

#pragma once
// What a server answered before the body: the URL it came from (after redirects), the type and the
// announced length; for HTTP also the status and the header fields. Immutable.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

inline constexpr long long NSURLResponseUnknownLength = -1;

class NSURLResponse : public NSObject {
public:
    void initWithURL(std::shared_ptr<NSURL> URL, std::string MIMEType, long long expectedContentLength);

    const std::shared_ptr<NSURL>& URL() const { return _URL; }
    // "text/html" of "text/html; charset=utf-8"; empty when the server named none.
    const std::string& MIMEType() const { return _MIMEType; }
    // The announced body length, NSURLResponseUnknownLength when none was announced.
    long long expectedContentLength() const { return _expectedContentLength; }

private:
    std::shared_ptr<NSURL> _URL;
    std::string _MIMEType;
    long long _expectedContentLength = NSURLResponseUnknownLength;
};

class NSHTTPURLResponse : public NSURLResponse {
public:
    void initWithURL(std::shared_ptr<NSURL> URL, NSInteger statusCode, NSDictionary headerFields);

    NSInteger statusCode() const { return _statusCode; }
    // Field names as the server wrote them; a repeated field keeps its values joined by ", ".
    const NSDictionary& allHeaderFields() const { return _headerFields; }
    // Case-insensitive; empty when absent.
    std::string valueForHTTPHeaderField(const std::string& field) const;

private:
    NSInteger _statusCode = 0;
    NSDictionary _headerFields;
};

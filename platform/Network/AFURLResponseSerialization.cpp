/*
 * Checks a server's reply and turns its body into a value. Both readers run validateResponse
 * first, on the status and then the content type, and return null when it refuses; the plain one
 * then wraps the bytes, while the JSON one parses them. Refusals and parse failures are described
 * through failingInfo, so the error keeps the reply's body. A blank JSON body gives null as well,
 * so the error, not the value, tells a failure from an empty reply.
 */
#include "Network/AFURLResponseSerialization.h"

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLError.h"

namespace {

bool matches(const std::set<std::string>& types, const std::string& type) {
    if (types.count(type)) return true;
    const size_t slash = type.find('/');
    return slash != std::string::npos && types.count(type.substr(0, slash) + "/*");
}

// The user info every refusal carries: the status and the body, so a caller can read a service's error reply.
NSDictionary failingInfo(const std::shared_ptr<NSURLResponse>& response, const NSData& data, std::string description) {
    NSDictionary info{{NSLocalizedDescriptionKey, std::move(description)},
                      {AFNetworkingOperationFailingURLResponseDataErrorKey, data}};
    // Other kinds of reply have no status, so the key is then absent.
    if (auto http = NSDynamicCast<NSHTTPURLResponse>(response))
        info[AFNetworkingOperationFailingURLResponseStatusKey] = http->statusCode();
    if (response && response->URL()) info[NSURLErrorFailingURLStringErrorKey] = response->URL()->absoluteString();
    return info;
}

// True for an empty body as well. The four characters are the whitespace JSON permits between
// tokens.
bool isBlank(const NSData& data) {
    for (NSUInteger i = 0; i < data.length(); ++i)
        if (data.bytes()[i] != ' ' && data.bytes()[i] != '\n' && data.bytes()[i] != '\r' && data.bytes()[i] != '\t')
            return false;
    return true;
}

}  // namespace

std::shared_ptr<AFHTTPResponseSerializer> AFHTTPResponseSerializer::serializer() {
    return NSAlloc<AFHTTPResponseSerializer>();
}

bool AFHTTPResponseSerializer::validateResponse(const std::shared_ptr<NSURLResponse>& response, const NSData& data,
                                                NSError* error) const {
    auto http = NSDynamicCast<NSHTTPURLResponse>(response);
    // Status and content type are checked for HTTP replies; a reply of another kind passes.
    if (!http) return true;
    const NSInteger status = http->statusCode();
    if (status < 200 || status > 299) {
        if (error)
            *error = NSError::errorWithDomain(
                AFURLResponseSerializationErrorDomain, NSURLErrorBadServerResponse,
                failingInfo(response, data, "Request failed: status " + std::to_string(status)));
        return false;
    }
    // An empty reply without a type passes: there is nothing to misread.
    if (!_contentTypes.empty() && !matches(_contentTypes, http->MIMEType()) &&
        !(http->MIMEType().empty() && data.length() == 0)) {
        if (error)
            *error = NSError::errorWithDomain(
                AFURLResponseSerializationErrorDomain, NSURLErrorCannotDecodeContentData,
                failingInfo(response, data, "Request failed: unacceptable content-type: " + http->MIMEType()));
        return false;
    }
    return true;
}

PlistValue AFHTTPResponseSerializer::responseObjectForResponse(const std::shared_ptr<NSURLResponse>& response,
                                                               const NSData& data, NSError* error) const {
    if (!validateResponse(response, data, error)) return {};
    return PlistValue(data);
}

std::shared_ptr<AFJSONResponseSerializer> AFJSONResponseSerializer::serializer() {
    auto serializer = NSAlloc<AFJSONResponseSerializer>();
    serializer->setAcceptableContentTypes({"application/json", "text/json", "text/javascript"});
    return serializer;
}

PlistValue AFJSONResponseSerializer::responseObjectForResponse(const std::shared_ptr<NSURLResponse>& response,
                                                               const NSData& data, NSError* error) const {
    if (!validateResponse(response, data, error)) return {};
    if (isBlank(data)) return {};
    // A local error is used because the caller's pointer may be null and the failure must still be
    // noticed. An empty domain afterwards means the parse succeeded.
    NSError problem;
    // The reader refuses malformed, truncated and too deeply nested text alike.
    PlistValue value = NSJSONSerialization::JSONObjectWithData(data, 0, &problem);
    if (!problem.domain.empty()) {
        NSDictionary info = failingInfo(response, data, "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
        // emplace leaves existing keys alone, so the description and body set by failingInfo win
        // over the parser's entries.
        for (const auto& [key, entry] : problem.userInfo) info.emplace(key, entry);
        if (error) *error = NSError::errorWithDomain(problem.domain, problem.code, std::move(info));
        return {};
    }
    return value;
}

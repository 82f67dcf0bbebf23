#pragma once
// Reply readers. The plain reader accepts the status codes 200 to 299 and, when acceptableContentTypes is
// not empty, only those content types ("image/*" matches every image type); the JSON reader then parses the
// body as JSON. A refused reply is a failure of the domain AFURLResponseSerializationErrorDomain (code
// NSURLErrorBadServerResponse for the status, NSURLErrorCannotDecodeContentData for the content type);
// a body that is not JSON fails with NSCocoaErrorDomain 3840. The failure's user info carries the
// response's status under AFNetworkingOperationFailingURLResponseStatusKey and its body under
// AFNetworkingOperationFailingURLResponseDataErrorKey.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/PlistValue.h"

inline constexpr const char* AFURLResponseSerializationErrorDomain = "com.alamofire.error.serialization.response";
inline constexpr const char* AFNetworkingOperationFailingURLResponseStatusKey =
    "com.alamofire.serialization.response.error.status";
inline constexpr const char* AFNetworkingOperationFailingURLResponseDataErrorKey =
    "com.alamofire.serialization.response.error.data";

class AFHTTPResponseSerializer : public NSObject {
public:
    static std::shared_ptr<AFHTTPResponseSerializer> serializer();

    const std::set<std::string>& acceptableContentTypes() const { return _contentTypes; }
    void setAcceptableContentTypes(std::set<std::string> types) { _contentTypes = std::move(types); }
    // A status outside 200...299 is refused.
    bool validateResponse(const std::shared_ptr<NSURLResponse>& response, const NSData& data, NSError* error) const;
    // The reply object: the bytes as a data value for the plain reader. Null with *error set when refused.
    virtual PlistValue responseObjectForResponse(const std::shared_ptr<NSURLResponse>& response, const NSData& data,
                                                 NSError* error) const;

private:
    std::set<std::string> _contentTypes;
};

class AFJSONResponseSerializer : public AFHTTPResponseSerializer {
public:
    // Accepts "application/json", "text/json", "text/javascript" unless set.
    static std::shared_ptr<AFJSONResponseSerializer> serializer();
    // An empty body is a null reply, no failure.
    PlistValue responseObjectForResponse(const std::shared_ptr<NSURLResponse>& response, const NSData& data,
                                         NSError* error) const override;
};

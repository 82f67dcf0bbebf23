#pragma once
// A task handed to the application from outside; the kind the application takes is browsing the web: a
// universal link arrives as an activity of NSUserActivityTypeBrowsingWeb with its webpageURL.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSURL.h"

inline const std::string NSUserActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

class NSUserActivity : public NSObject {
public:
    using Ptr = std::shared_ptr<NSUserActivity>;
    void initWithActivityType(std::string activityType) { _activityType = std::move(activityType); }
    const std::string& activityType() const { return _activityType; }
    // nil for an activity that is not a web page.
    const std::shared_ptr<NSURL>& webpageURL() const { return _webpageURL; }
    void setWebpageURL(std::shared_ptr<NSURL> url) { _webpageURL = std::move(url); }

private:
    std::string _activityType;
    std::shared_ptr<NSURL> _webpageURL;
};

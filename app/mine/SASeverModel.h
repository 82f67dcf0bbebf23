#pragma once
// The service-centre entries, as the service pages of both account modes read them: a group and its entries.
// Every entry field is kept as text (numbers arrive as their decimal text).

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SASeverModel_item : public NSObject {
public:
    using Ptr = std::shared_ptr<SASeverModel_item>;

    std::string type;         // the native function the entry opens
    std::string title;        // its display name
    std::string photoUrl;     // its icon
    std::string status;       // "0": the function is not open
    std::string serviceType;  // "2": a web entry
    std::string serviceUrl;   // what a web entry opens

    // An integer field as the page reads it: leading digits after a sign, 0 when there are none.
    static long long integerOf(const std::string& text);

    static void mj_describe(MJKeyValues<SASeverModel_item>& map) {
        map.property("type", &SASeverModel_item::type)
            .property("title", &SASeverModel_item::title)
            .property("photoUrl", &SASeverModel_item::photoUrl)
            .property("status", &SASeverModel_item::status)
            .property("serviceType", &SASeverModel_item::serviceType)
            .property("serviceUrl", &SASeverModel_item::serviceUrl);
    }
};

class SASeverModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SASeverModel>;

    std::string modeName;  // the group's title
    std::string mode;      // the group's kind as the service names it
    std::vector<SASeverModel_item::Ptr> serviceInfos;

    static void mj_describe(MJKeyValues<SASeverModel>& map) {
        map.property("modeName", &SASeverModel::modeName)
            .property("mode", &SASeverModel::mode)
            .property("serviceInfos", &SASeverModel::serviceInfos);
    }
};

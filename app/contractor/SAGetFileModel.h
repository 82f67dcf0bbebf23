#pragma once
// Where the licence picture goes: the name the service will know it by and its pre-signed upload address.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAGetFileModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAGetFileModel>;

    std::string fileName;
    std::string url;

    static void mj_describe(MJKeyValues<SAGetFileModel>& map) {
        map.property("fileName", &SAGetFileModel::fileName).property("url", &SAGetFileModel::url);
    }
};

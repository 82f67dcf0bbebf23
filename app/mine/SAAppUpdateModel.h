#pragma once
// The reply of the version check: newest version, download link, release notes, forced flag ("YES"),
// package size. Empty texts stand for missing ones.

#include <memory>
#include <string>

#include "MJExtension/MJExtension.h"

class SAAppUpdateModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAAppUpdateModel>;

    std::string aa;  // version
    std::string bb;  // download link
    std::string cc;  // release notes
    std::string dd;  // "YES": forced
    std::string ee;  // package size

    static void mj_describe(MJKeyValues<SAAppUpdateModel>& map) {
        map.property("aa", &SAAppUpdateModel::aa)
            .property("bb", &SAAppUpdateModel::bb)
            .property("cc", &SAAppUpdateModel::cc)
            .property("dd", &SAAppUpdateModel::dd)
            .property("ee", &SAAppUpdateModel::ee);
    }
};

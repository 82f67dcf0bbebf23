#pragma once
// The reply of the version check: newest version, download link, release notes, forced flag ("YES"),
// package size. Empty texts stand for missing ones.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSURL.h"
#include "MJExtension/MJExtension.h"

class SAAppUpdateModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAAppUpdateModel>;

    std::string aa;  // version
    std::string bb;  // download link
    std::string cc;  // release notes
    std::string dd;  // "YES": forced
    std::string ee;  // package size

    // Whether the reply names a newer version.
    bool isNewer() const { return !aa.empty(); }
    // The download link when it is an http(s) address of more than two characters, else nil: the reply
    // cannot make the system open any other kind of address.
    std::shared_ptr<NSURL> downloadURL() const;
    // The version check ("/app/aa" with the installed and the system version): the model of a counted reply
    // (code 1000 with dictionary data), on the main queue; other replies and failures call nothing.
    static void checkVersion(std::function<void(const Ptr& model)> counted);

    static void mj_describe(MJKeyValues<SAAppUpdateModel>& map) {
        map.property("aa", &SAAppUpdateModel::aa)
            .property("bb", &SAAppUpdateModel::bb)
            .property("cc", &SAAppUpdateModel::cc)
            .property("dd", &SAAppUpdateModel::dd)
            .property("ee", &SAAppUpdateModel::ee);
    }
};

#pragma once
// One kind of timed task a device offers; its number arrives as "id".

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SATimeTaskListModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SATimeTaskListModel>;
    int ID = 0;
    std::string name;

    static void mj_describe(MJKeyValues<SATimeTaskListModel>& map) {
        map.property("ID", &SATimeTaskListModel::ID, "id").property("name", &SATimeTaskListModel::name);
    }
};

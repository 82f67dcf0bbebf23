#pragma once
// One open to-do of the account (an offer waiting for its answer), one item of the to-do reply.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessagePersonalTodoModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalTodoModel>;
    std::string content;
    std::string createTime;

    static void mj_describe(MJKeyValues<SAMessagePersonalTodoModel>& map) {
        map.property("content", &SAMessagePersonalTodoModel::content)
            .property("createTime", &SAMessagePersonalTodoModel::createTime);
    }
};

#pragma once
// One section of the plain settings lists: a title and its rows.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/cells/SAListBaseItem.h"

class SAListSectionItem : public NSObject {
public:
    using Ptr = std::shared_ptr<SAListSectionItem>;
    using Items = std::vector<SAListBaseItem::Ptr>;

    // The rows are a copy of the array given; without an array itemArr stays nil (not empty).
    void initWithTitle(const std::string& title, std::optional<Items> itemArr) {
        this->title = title;
        this->itemArr = std::move(itemArr);
    }

    std::string title;
    std::optional<Items> itemArr;
};

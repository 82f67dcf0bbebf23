#pragma once
// One section of the lists whose rows are GYListBaseItem objects shown by GYListCell: a title and the
// section's rows. A plain model that pages fill and their table data sources read.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class GYListBaseItem;

class GYListSectionItem : public NSObject {
public:
    using Ptr = std::shared_ptr<GYListSectionItem>;
    using Items = std::vector<std::shared_ptr<GYListBaseItem>>;

    // The rows are the section's own copy of the array given; without an array itemArr stays nil (not
    // empty).
    void initWithTitle(const std::string& title, std::optional<Items> itemArr) {
        this->title = title;
        this->itemArr = std::move(itemArr);
    }

    std::string title;
    std::optional<Items> itemArr;
};

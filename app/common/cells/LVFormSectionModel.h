#pragma once
// One section of the in-house form tables whose rows are LVFormItemModel objects shown by
// LVFormTableViewCell: the header's text and height and the section's rows. A plain model that pages
// fill and their table data sources read.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UIColor.h"

class LVFormItemModel;

class LVFormSectionModel : public NSObject {
public:
    using Ptr = std::shared_ptr<LVFormSectionModel>;
    using Items = std::vector<std::shared_ptr<LVFormItemModel>>;

    std::string sectionHeaderName;
    double sectionHeaderHeight = 0;  // points
    std::optional<Items> itemArray;  // nil until a page gives the rows
    UIColor::Ptr sectionHeaderBgColor;  // kept for pages; no page sets or reads it
};

#pragma once
// One row of the company certification form: its section and item names, placeholder, the text typed so
// far, the input's character limit (0: never editable) and where and how it is shown.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class SACompanyItemModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SACompanyItemModel>;

    static Ptr modelWithSectionName(const std::string& sectionName, const std::string& itemName,
                                    const std::string& inputText, const std::string& placeHolder, NSInteger limits);

    std::string sectionName;
    std::string itemName;
    std::string itemPlaceHolder;
    std::string itemText;
    NSInteger limits = 0;
    NSInteger pathRow = 0;
    bool fromCerTeminal = false;
};

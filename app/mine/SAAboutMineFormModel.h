#pragma once
// The about page's rows: the user agreement and the privacy policy, both with an arrow.

#include <memory>
#include <vector>

#include "Foundation/NSObject.h"
#include "common/cells/LVFormItemModel.h"
#include "common/cells/LVFormSectionModel.h"

class SAAboutMineFormModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAAboutMineFormModel>;

    void init();
    const std::vector<LVFormSectionModel::Ptr>& sectionArray() const { return _sectionArray; }

private:
    std::vector<LVFormSectionModel::Ptr> _sectionArray;
};

#pragma once
// The rows of the cloud-recording switch page: the channel's name, the recording switch and its tip.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "common/cells/LVFormItemModel.h"
#include "common/cells/LVFormSectionModel.h"

class SACloudStorageSettingFormModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SACloudStorageSettingFormModel>;

    void init();
    const std::vector<LVFormSectionModel::Ptr>& sectionArray() const { return _sectionArray; }
    void setupSections();
    // The channel row's detail and the switch's state (non-zero: on).
    void refreshDataWithDeviceName(const std::string& name, NSInteger state);

    // The row of a section, or nil.
    LVFormItemModel::Ptr item(NSInteger section, NSInteger row) const;

private:
    std::vector<LVFormSectionModel::Ptr> _sectionArray;
};

#pragma once
// The one section of the application's settings page, built once from the stored preferences: the
// mobile-network reminder switch (on while the reminder is not closed), the cache size with its arrow,
// the jump to the system settings and the echo-suppression switch.

#include <memory>
#include <vector>

#include "Foundation/NSObject.h"
#include "common/cells/LVFormItemModel.h"
#include "common/cells/LVFormSectionModel.h"

class SASettingFormModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SASettingFormModel>;

    // The row order of the one section.
    enum Row : NSInteger { RowMobileNetwork = 0, RowCache = 1, RowSystemSettings = 2, RowEchoSuppressio = 3 };

    void init();
    void setupSections();
    const std::vector<LVFormSectionModel::Ptr>& sectionArray() const { return _sectionArray; }

private:
    std::vector<LVFormSectionModel::Ptr> _sectionArray;
};

#pragma once
// The sections of the push switches page, built from the stored push flags: the master switch alone while
// it is off, else also the alarm switch (with the online/offline row while alarms are on), the personal
// and the system switch. Rows carry the tags the page sends by.

#include <memory>
#include <vector>

#include "Foundation/NSObject.h"
#include "common/cells/LVFormItemModel.h"
#include "common/cells/LVFormSectionModel.h"

class SAMessageSettingFormModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessageSettingFormModel>;

    // The row tags: what each switch stands for.
    enum Tag : NSInteger { TagAlarm = 0, TagPersonal = 1, TagSystem = 2, TagMaster = 3, TagOnline = 4 };

    // Builds the sections at once, so the last known state shows while the page asks the service.
    void init();
    const std::vector<LVFormSectionModel::Ptr>& sectionArray() const { return _sectionArray; }
    // Both rebuild the sections from the stored flags.
    void refreshData();
    void setupSections();

    // The row with the tag, or nil while the form does not show it.
    LVFormItemModel::Ptr itemWithTag(NSInteger tag) const;

private:
    std::vector<LVFormSectionModel::Ptr> _sectionArray;
};

/*
 * Supplies the tab-specific parts of the service grid: which groups the fetched data yields and
 * what a tapped entry opens. groupsOfData turns the data into titled models, and openEntryOfType
 * picks a page or action by the entry's type number.
 */
#include "mine/SAServerController.h"

#include <utility>

#include "Foundation/NSBundle.h"
#include "contractor/SAUserRemoteOperationController.h"
#if __has_include("mine/feedback/SAFeedbackViewC.h")
#include "mine/feedback/SAFeedbackViewC.h"
// Without the feedback header the factory map starts empty, and type 2 then finds no page unless
// an entry is added to the map.
#define SA_SERVER_HAS_FEEDBACK 1
#endif

// The map is built on the first call and returned by reference, so a caller can add or replace a
// factory.
std::map<std::string, SAServerController::PageFactory>& SAServerController::pageClasses() {
    static std::map<std::string, PageFactory> classes = {
#ifdef SA_SERVER_HAS_FEEDBACK
        {"SAFeedbackViewC", [] { return NSNew<SAFeedbackViewC>(); }},
#endif
    };
    return classes;
}

std::vector<SASeverModel::Ptr> SAServerController::groupsOfData(const PlistValue& data) const {
    std::vector<SASeverModel::Ptr> groups;
    if (!data.isDictionary()) return groups;
    for (const auto& [key, title] : {std::pair{"afterServices", "after_service"}, std::pair{"tools", "tools_sever"}}) {
        const PlistValue& entries = data[key];
        // A missing or malformed group is skipped, while an empty array still gives a group with a
        // title and no entries.
        if (!entries.isArray()) continue;
        auto group = NSNew<SASeverModel>();
        group->modeName = NSLocalizedString(title, "");
        group->serviceInfos = mj_objectArrayWithKeyValuesArray<SASeverModel_item>(entries);
        groups.push_back(std::move(group));
    }
    return groups;
}

void SAServerController::openEntryOfType(NSInteger type, const SASeverModel_item::Ptr&) {
    switch (type) {
        case 1:
            if (serviceChatManager()) serviceChatManager()->toServiceChatVc();
            return;
        case 2: {
            const auto found = pageClasses().find("SAFeedbackViewC");
            pushPage(found != pageClasses().end() && found->second ? found->second() : nullptr);
            return;
        }
        case 6:
            pushPage(NSNew<SAUserRemoteOperationController>());
            return;
        default:
            showNotOpen();
            return;
    }
}

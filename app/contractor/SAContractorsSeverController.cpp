/*
 * Picks the installer's tool groups out of the service reply and opens the page behind a tapped
 * entry. Both overrides serve the grid of the base class, which shows the groups.
 */
#include "contractor/SAContractorsSeverController.h"

#include "adddevice/SALanAddDeviceBeginController.h"
#include "contractor/SAContractorsRemoteOperationController.h"
#include "contractor/SAServerCheckWifiVC.h"

std::vector<SASeverModel::Ptr> SAContractorsSeverController::groupsOfData(const PlistValue& data) const {
    if (!data.isDictionary()) return {};
    const PlistValue& engineers = data["engineers"];
    // A missing or differently typed "engineers" gives an empty grid rather than an error.
    if (!engineers.isArray()) return {};
    return mj_objectArrayWithKeyValuesArray<SASeverModel>(engineers);
}

void SAContractorsSeverController::openEntryOfType(NSInteger type, const SASeverModel_item::Ptr&) {
    switch (type) {
        case kWifiCheck:
            pushPage(NSNew<SAServerCheckWifiVC>());
            return;
        case kLanAdd: {
            auto begin = NSNew<SALanAddDeviceBeginController>();
            // Set before the push, so the page already knows its mode when its view loads.
            begin->setIsFromContractors(true);
            pushPage(begin);
            return;
        }
        case kRemoteOperation:
            pushPage(NSNew<SAContractorsRemoteOperationController>());
            return;
        case kChat:
            if (serviceChatManager()) serviceChatManager()->toServiceChatVc();
            return;
        // A number outside the four known tools shows the notice and opens nothing.
        default:
            showNotOpen();
            return;
    }
}

#pragma once
// The contractor mode's service tab: the installer's tools from the service ("IOS_ENGINEER") as the service
// tab's grid, each opening its tool: 1 the Wi-Fi check, 2 adding devices on the same network (the LAN start
// page in contractor mode), 5 the remote-operation list, 6 the customer-service chat. Made by the contractor
// tab bar by class name.

#include <memory>
#include <string>
#include <vector>

#include "mine/SASeverGridController.h"

class SAContractorsSeverController : public SASeverGridController {
public:
    using Ptr = std::shared_ptr<SAContractorsSeverController>;

    // The tool numbers of the entries.
    static constexpr NSInteger kWifiCheck = 1, kLanAdd = 2, kRemoteOperation = 5, kChat = 6;

protected:
    std::string appType() const override { return "IOS_ENGINEER"; }
    // The data's "engineers" when it is an array, each group mapped whole with the service's own title.
    std::vector<SASeverModel::Ptr> groupsOfData(const PlistValue& data) const override;
    void openEntryOfType(NSInteger type, const SASeverModel_item::Ptr& model) override;
};

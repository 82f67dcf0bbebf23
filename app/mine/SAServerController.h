#pragma once
// The service tab's root page; made by class name with a plain initialiser. It lists the service-centre
// entries of the device service in groups, four icons to a row, and opens what an entry names: a web page
// (https on the application's own hosts only), the customer-service chat, the feedback form or the owner's
// remote-operation page. It draws its own header, so its navigation bar is hidden while it is on top.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mine/SASeverGridController.h"

class SAServerController : public SASeverGridController {
public:
    using Ptr = std::shared_ptr<SAServerController>;
    using PageFactory = std::function<UIViewController::Ptr()>;

    // The pages this tab opens by class name ("SAFeedbackViewC"); a name without an entry opens nothing.
    static std::map<std::string, PageFactory>& pageClasses();

protected:
    std::string appType() const override { return "IOS"; }
    // "afterServices" then "tools", each an array, under the tab's own group titles.
    std::vector<SASeverModel::Ptr> groupsOfData(const PlistValue& data) const override;
    // 1 the chat, 2 the feedback form, 6 the owner's remote operation.
    void openEntryOfType(NSInteger type, const SASeverModel_item::Ptr& model) override;
};

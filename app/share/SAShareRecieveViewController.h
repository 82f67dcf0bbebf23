#pragma once
// The offer behind a scanned share code: the device, who shares it and the rights offered, read-only, with an
// accept button in place of removal. The token stays in memory for the page's life only.

#include <string>

#include "Foundation/PlistValue.h"
#include "share/SAShareAllowViewController.h"

class SAShareRecieveViewController : public SAShareAllowViewController {
public:
    using Ptr = std::shared_ptr<SAShareRecieveViewController>;
    // Inherited and set by the scanner: devideSn, deviceName, shareInfoDic (the sharing account: {"account",
    // "nickname"}), permission (the rights offered, by name), isOnlyShow.
    std::string shareToken;

    void viewWillAppear(bool animated) override;
    void getData() override;
    // Accepts the offer; a further tap sends the same token again.
    void addButtonClick() override;

protected:
    std::string headerTitle() const override;
    std::string headerSubtitle() const override;
    CGFloat footerHeight() const override;
    std::string footerTitle() const override;
    bool showsBarButton() const override { return false; }

private:
    bool _sharerGiven = false;
};

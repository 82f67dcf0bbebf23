#pragma once
// The base of the device-setting pages: a base page that carries the settings row that opened it, and the
// opener's text block: "1" the device got a new name, "3" it is offline, any other text a change was saved.

#include "settings/general/SADeviceSetModel.h"
#include "shell/SABaseViewController.h"

class SADeviceSetBaseVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceSetBaseVC>;
    const SADeviceSetModel::Ptr& setModel() const { return _setModel; }
    void setSetModel(SADeviceSetModel::Ptr model) { _setModel = std::move(model); }
    const TextBlock& refreshTextBlock() const { return _refreshTextBlock; }
    void setRefreshTextBlock(TextBlock block) { _refreshTextBlock = std::move(block); }
    // Tells the opener: its text block when set, else its plain refresh block.
    void reportRefresh(const std::string& text) const {
        if (_refreshTextBlock) _refreshTextBlock(text);
        else if (refreshVoidBlock()) refreshVoidBlock()();
    }

private:
    SADeviceSetModel::Ptr _setModel;
    TextBlock _refreshTextBlock;
};

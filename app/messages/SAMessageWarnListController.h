#pragma once
// The alarm message list of one category; plain initialiser.

#include <string>

#include "shell/SABaseViewController.h"

class SAMessageWarnListController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMessageWarnListController>;
    const std::string& alarmCategory() const { return _alarmCategory; }
    void setAlarmCategory(const std::string& category) { _alarmCategory = category; }
    // A push arrived for the list on screen: the list is shown afresh.
    virtual void receivePushMessage() {}

private:
    std::string _alarmCategory;
};

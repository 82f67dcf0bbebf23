#pragma once
// The landscape live page's page number ("n/m").

#include <memory>
#include <string>

#include "UIKit/UIView.h"

class SALandPageView : public UIView {
public:
    using Ptr = std::shared_ptr<SALandPageView>;

    const std::string& pageString() const { return _pageString; }
    void setPageString(const std::string& text) { _pageString = text; }

private:
    std::string _pageString;
};

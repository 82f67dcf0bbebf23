#pragma once
// The live-preview page of one channel or a split of channels.

#include "shell/SABaseViewController.h"

class SARTVideoPreviewViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewViewController>;
};

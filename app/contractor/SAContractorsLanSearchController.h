#pragma once
// The contractor mode's LAN search and batch activation page, opened by the LAN start page in contractor mode;
// made with a plain initialiser. Its search and batch activation come with the contractor pages.

#include "shell/SABaseViewController.h"

class SAContractorsLanSearchController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAContractorsLanSearchController>;
};

#pragma once
// The personal-message detail page; plain initialiser, setModel before it is shown, refreshData for
// another message while it is visible.

#include "messagecenter/SAMessagePersonalModel.h"
#include "shell/SABaseViewController.h"

class SAMessagePersonalContentController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalContentController>;
    const SAMessagePersonalModel::Ptr& model() const { return _model; }
    void setModel(SAMessagePersonalModel::Ptr model) { _model = std::move(model); }
    virtual void refreshData(const SAMessagePersonalModel::Ptr& model) { _model = model; }

private:
    SAMessagePersonalModel::Ptr _model;
};

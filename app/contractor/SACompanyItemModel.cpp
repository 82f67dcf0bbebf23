/*
 * Builds a form row by copying the five given values into a new model; pathRow and fromCerTeminal
 * keep their defaults of 0 and false until the caller sets them.
 */
#include "contractor/SACompanyItemModel.h"

SACompanyItemModel::Ptr SACompanyItemModel::modelWithSectionName(const std::string& sectionName, const std::string& itemName,
                                                                 const std::string& inputText, const std::string& placeHolder,
                                                                 NSInteger limits) {
    auto model = NSNew<SACompanyItemModel>();
    model->sectionName = sectionName;
    model->itemName = itemName;
    model->itemText = inputText;
    model->itemPlaceHolder = placeHolder;
    model->limits = limits;
    return model;
}

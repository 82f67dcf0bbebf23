#include "share/SAShareMeModel.h"

SAShareMeModel::Ptr SAShareMeModel::fromKeyValues(const PlistValue& item) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(item);
    if (!object.isDictionary()) return nullptr;
    auto model = mj_objectWithKeyValues<SAShareMeModel>(object);
    if (!model) return nullptr;
    // Only the sharer's own object names the sharer; the mapper leaves both members to it.
    const PlistValue& sharer = object["shareUserInfo"];
    if (sharer.isDictionary()) {
        MJExtensionDetail::readText(sharer["account"], model->account);
        MJExtensionDetail::readText(sharer["nickname"], model->nickname);
    }
    return model;
}

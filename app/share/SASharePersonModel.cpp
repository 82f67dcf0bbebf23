/*
 * Turns one list element into a share model from two sources: the element gives the share and its
 * receiver, the enclosing reply data gives the device's name and serial number.
 */
#include "share/SASharePersonModel.h"

SASharePersonModel::Ptr SASharePersonModel::modelWithListItem(const PlistValue& item, const PlistValue& data) {
    if (!item.isDictionary()) return nullptr;
    auto model = NSNew<SASharePersonModel>();
    // The receiver's fields only: a "sharedUserInfo" of another kind leaves them empty.
    mj_setKeyValues(*model, item["sharedUserInfo"]);
    // Copied onto the model so it can be used without the reply.
    model->deviceName = data["deviceName"].stringValue();
    model->deviceSn = data["deviceSn"].stringValue();
    model->freeMaxShareCount = item["freeMaxShareCount"].intValue();
    model->shareCount = item["shareCount"].intValue();
    model->shareNumber = item["shareNumber"].stringValue();
    model->permission = item["permission"].dictionaryValue();
    model->shareStatus = item["shareStatus"].stringValue();
    return model;
}

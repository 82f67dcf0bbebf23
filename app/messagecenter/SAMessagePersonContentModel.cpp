/*
 * Maps a share text to its model; empty text gives nil without any parsing.
 */
#include "messagecenter/SAMessagePersonContentModel.h"

SAMessagePersonContentModel::Ptr SAMessagePersonContentModel::fromShareDetail(const std::string& shareDetail) {
    if (shareDetail.empty()) return nullptr;
    return mj_objectWithKeyValues<SAMessagePersonContentModel>(PlistValue(shareDetail));
}

/*
 * Copies a row's title, picture name, in-use flag and mode type.
 */
#include "contractor/SAAccountSwitchModel.h"

void SAAccountSwitchModel::initWithTitle(const std::string& title_, const std::string& icon_, bool inUse, long long type_) {
    title = title_;
    icon = icon_;
    isInUse = inUse;
    type = type_;
}

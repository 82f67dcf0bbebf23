#include "mine/SAAboutMineAccessCode.h"

// The code is a build setting (NIMBRAVA_DEVELOPER_CODE), given to this file alone.
#ifndef NIMBRAVA_DEVELOPER_CODE
#define NIMBRAVA_DEVELOPER_CODE "63074"
#endif

namespace SAAboutMineAccessCode {

const std::string& developerCode() {
    static const std::string code = NIMBRAVA_DEVELOPER_CODE;
    return code;
}

bool matches(const std::string& typed) { return typed == developerCode(); }

}  // namespace SAAboutMineAccessCode

#include "network/devicelink/SAPreConnect.h"

#include "QZSPlayerSDK/QZSPlayerSDK.h"

NSDictionary& SAPreConnect::preconnectDic() {
    static NSDictionary list;
    return list;
}

void SAPreConnect::preconnectClear() {
    QZSPlayerSDK::shareInstanceSDK()->playerPreconnectionClear();
    preconnectDic().clear();
}

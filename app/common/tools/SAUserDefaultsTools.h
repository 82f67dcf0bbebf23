#pragma once
// The preferences screens of several subsystems share, in the standard user defaults. Keys named
// isOpen… hold the closed sense (YES: that push, tip, sound or vibration is off) and are read through
// the isClose… getters unchanged. Every write is on disk when the call returns; a key never written
// reads NO.

class SAUserDefaultsTools {
public:
    static bool isCloseMobileNetwork();
    static void updateNeedMobileNetworkStatus(bool closed);
    // Whether the mobile-data warning was already shown today (device time zone).
    static bool mobileNetworkTodayIsShow();
    static void updateMobileNetworkShowDate();
    // Per account ("touch_" + the id stored under "SA_USERID_KEY"); no id: NO, and nothing is written.
    static bool isOpenTouchId();
    static void updateTouchIdStatus(bool open);
    static bool isCloseMessagePushTips();
    static void updateNeedMessagePushTipsStatus(bool closed);
    static bool isCloseMessagePush();
    static void updateNeedMessagePushStatus(bool closed);
    static bool isCloseWarnMessagePush();
    static void updateNeedWarnMessagePushStatus(bool closed);
    static bool isClosePersonalMessagePush();
    static void updateNeedPersonalMessagePushStatus(bool closed);
    static bool isCloseSystemMessagePush();
    static void updateNeedSystemMessagePushStatus(bool closed);
    static bool isCloseOnlieMessagePush();
    static void updateNeedOnLinePushStatus(bool closed);
    static bool isCloseMessagePushVoice();
    static void updateNeedMessagePushVoiceStatus(bool closed);
    static bool isCloseMessagePushShake();
    static void updateNeedMessagePushShakeStatus(bool closed);
    static bool isEchoSuppressio();
    static void updateEchoSuppressioStatus(bool on);
    // Keyed by the stored user id itself.
    static bool getHomeListPicType();
    static void updateHomeListTypeBigPic(bool bigPictures);
};

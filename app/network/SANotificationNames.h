#pragma once
// The names the screens post and observe on the default notification centre. Unless a name says
// otherwise the object is nil; a payload travels as the object, never as user information.

// The device list changed or must be reloaded; nil, or {"deviceSn": serial}.
inline constexpr const char* SANotificationAddDeviceComplete = "SANotificationAddDeviceComplete";
// A device was deleted, transferred, renamed or went offline on the live page.
inline constexpr const char* SANotificationDeleteDeviceComplete = "SANotificationDeleteDeviceComplete";
inline constexpr const char* SANotificationWillEnterForeground = "WillEnterForeground";
inline constexpr const char* SANotificationDidEnterBackGround = "didEnterBackGround";
inline constexpr const char* SANotificationApplicationDidBecomeActive = "applicationDidBecomeActive";
// Every reachability change, after the account client stored the status; listeners read it themselves.
inline constexpr const char* SANotificationNetworkWWAN = "SANotificationNetworkWWAN";
// A cloud-storage purchase completed; nil, or the channel model it was bought for.
inline constexpr const char* SANotificationCloudStorageBuySuccess = "SANotificationCloudStorageBuySuccess";
inline constexpr const char* SANotificationMessageNewReceive = "SANotificationMessageNewReceive";
inline constexpr const char* SANotificationSerMessageNewReceive = "SANotificationSerMessageNewReceive";
inline constexpr const char* SANotificationMessageChanged = "SANotificationMessageChanged";
inline constexpr const char* SANotificationMessageChangedWarn = "SANotificationMessageChangedWarn";
inline constexpr const char* SANotificationMessageChangedWarnList = "SANotificationMessageChangedWarnList";
inline constexpr const char* SANotificationMessageChangedPersonal = "SANotificationMessageChangedPersonal";
// A push switch changed; the object is the number 1 minus the state stored for the switch.
inline constexpr const char* SANotificationMessageStateChanged = "SANotificationMessageStateChanged";
inline constexpr const char* SANotificationSceneChangedComplete = "SANotificationSceneChangedComplete";
// A scene was saved from the editor; the object is "update" or "add".
inline constexpr const char* SANotificationSceneChangeIndex = "SANotificationSceneChangeIndex";
inline constexpr const char* SANotificationNoShowSceneChangedComplete = "SANotificationNoShowSceneChangedComplete";
inline constexpr const char* SANoticeUpdateUSerInfo = "SANoticeUpdateUSerInfo";
inline constexpr const char* SANotificationBaiDuSdkSuccess = "SANotificationBaiDuSdkSuccess";
inline constexpr const char* SANotificationLoginStatusChange = "loginStatusChange";
inline constexpr const char* SANotificationReleasePTZTokenTimer = "releasePTZTokenTimer";
inline constexpr const char* SANotificationPushvc = "pushvc";
inline constexpr const char* SANotificationResetConnectVideo = "resetConnectVideo";
inline constexpr const char* SANotificationSetTimeFormat = "setTimeFormat";
inline constexpr const char* SANotificationSetDateFormat = "setDateFormat";
inline constexpr const char* SANotificationSetupStartTime = "setupStartTime";
inline constexpr const char* SANotificationSetupEndTime = "setupEndTime";
inline constexpr const char* SANotificationRefreshWifiConfig = "kRefreshWifiConfig";
inline constexpr const char* SANotificationSingleConnectResultExceptionDisconnected =
    "singleConnectResultExceptionDisconnected";
inline constexpr const char* SANotificationQZAlertViewHide = "QZAlertViewHideNotification";
inline constexpr const char* SANotificationRemoveAlertView = "removeAlertView";

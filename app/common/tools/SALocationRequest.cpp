/*
 * Answers from system calls: the location permission through CLLocationManager, the network name
 * through the captive-network functions, the address from the interface list. The shared object's
 * own state is the location manager of the last permission check. The name reader does not run
 * that check itself, so a caller has to do it first.
 */
#include "common/tools/SALocationRequest.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "Foundation/NSProcessInfo.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "SystemConfiguration/InterfaceAddresses.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIViewController.h"
#include "common/alerts/SALocationSettingsAlert.h"
#include "common/tools/SAVideoTool.h"

std::shared_ptr<SALocationRequest> SALocationRequest::shareInstance() {
    static auto shared = NSNew<SALocationRequest>();
    return shared;
}

bool SALocationRequest::getLocationPower() {
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({13, 0, 0})) return true;
    if (!CLLocationManager::locationServicesEnabled()) return true;
    // Held in the member because a local manager would be released on return, and the permission
    // prompt with it.
    _locationManager = NSNew<CLLocationManager>();
    _locationManager->setDelegate(self<SALocationRequest>());
    _locationManager->requestAlwaysAuthorization();
    _locationManager->requestWhenInUseAuthorization();
    _locationManager->setDesiredAccuracy(kCLLocationAccuracyBest);
    _locationManager->setDistanceFilter(5);
    _locationManager->startUpdatingLocation();
    // The status is read straight after asking, so a prompt still unanswered reads as not
    // determined and counts as a yes.
    if (CLLocationManager::authorizationStatus() != kCLAuthorizationStatusDenied) return true;
    if (auto page = SAVideoTool::getCurrentViewController())
        page->presentViewController(SAMakeLocationSettingsAlert(), true);
    return false;
}

std::optional<std::string> SALocationRequest::getCurrentWifiName() {
    auto interfaces = CNCopySupportedInterfaces();
    if (!interfaces) return std::nullopt;
    std::optional<std::string> name;
    // There is no early exit: a later interface with network info overwrites the name, or clears
    // it when its info holds no text SSID, while one without info leaves it alone.
    for (const auto& interfaceName : *interfaces) {
        auto info = CNCopyCurrentNetworkInfo(interfaceName.stringValue());
        if (!info) continue;
        auto ssid = info->find(kCNNetworkInfoKeySSID);
        if (ssid != info->end() && ssid->second.isString())
            name = ssid->second.stringValue();
        else
            name.reset();
    }
    return name;
}

std::optional<std::string> SALocationRequest::getCurrentLocalIP() {
    ifaddrs* list = nullptr;
    if (NimbravaGetifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> address;
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        // An entry can lack an address, and an interface is listed once per address, so the family
        // is tested before the cast to sockaddr_in.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!entry->ifa_name || std::strcmp(entry->ifa_name, "en0") != 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) address = text;
    }
    // The text has been copied into the string by now, so the list can go.
    NimbravaFreeifaddrs(list);
    return address;
}

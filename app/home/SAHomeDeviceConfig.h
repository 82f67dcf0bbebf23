#pragma once
// The entries of the per-device menus and the names and pictures of device abilities, in one place.
// Every call builds a fresh table with texts looked up at call time: callers trim what they get, and a
// table built after a language change carries the new texts. Items are routed by "key"; the more-sheet
// also trims the own-device table by position, so the order of that table is a contract.

#include <vector>

#include "Foundation/PlistValue.h"

class SAHomeDeviceConfig {
public:
    // One menu item: "title" (display text), "image", "selectImage" and "key".
    using Item = NSDictionary;
    using Table = std::vector<Item>;

    // A device or channel of this account: LinkSet, CloudStorage, DeviceShare, PlayBack, DeviceSet,
    // AlarmMessage, PrivatePattern, at positions 0 to 6.
    static Table getDeviceDefaultConfig();
    // Type 2: an NVR or DVR shared to this account (NVRPreview, ShareDetail); any other type an own one
    // (LinkSet, NVRPreview, NVRShare, DeviceSet).
    static Table getNVRConfigWithType(long long type);
    // A device or channel shared to this account, from the share record's "permission" object
    // ("cloudRecord", "localRecord", "alarmMsg" read as truth values, absent = false). A channel of an
    // NVR gets no share-detail item: its NVR's header menu carries it.
    static Table getSharedDeviceConfigWithString(const NSDictionary& permission, bool isBelongNvr);
    // Ability name -> {"name": display text, "image": "<ability>_image"}, sixteen abilities.
    static NSDictionary getDeviceAbility();
    // The ability names in display order, as getDeviceAbility holds them.
    static const std::vector<std::string>& abilityNames();
};

#pragma once
// The home module's scenes: an account's named, ordered groups of channels, as the scene pages read them.
// Every value is a bound parameter; each change is one transaction.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Store.h"

namespace LocalCloud {

class SceneStore {
public:
    using Channels = std::vector<std::pair<std::string, int>>;  // serial, channel

    explicit SceneStore(Store& store) : _store(store) {}

    // The scene of the account that a request names ("sceneId"); 1002 otherwise.
    long long ownScene(long long accountId, const nlohmann::json& params);
    long long count(long long accountId);
    // The account's scenes in their order; with a channel, each with whether the channel belongs to it.
    nlohmann::json scenesOf(long long accountId);
    nlohmann::json scenesOf(long long accountId, const std::string& serial, long long channel);
    // A new scene (scene 0) at the end of the account's order, or a new name (when not empty) for one; its
    // channels replaced when asked. The scene, or 0 when the store failed.
    long long store(long long accountId, long long scene, const std::string& name, bool replacesChannels,
                    const Channels& channels);
    // A scene's channels in the order they were added.
    Channels channelsOf(long long scene);
    bool remove(long long scene);
    bool reorder(const std::vector<std::pair<long long, long long>>& sorts);
    // One channel added to (true) or taken from (false) each scene.
    bool changeChannel(const std::string& serial, long long channel, const std::vector<std::pair<long long, bool>>& changes);

private:
    nlohmann::json sceneJson(const Store::Row& row);

    Store& _store;
};

}  // namespace LocalCloud

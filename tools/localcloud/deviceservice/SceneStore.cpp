/*
 * Keeps an account's scenes and their channels, and turns the scenes into JSON. ownScene ties a
 * scene id to an account; the methods that read or change a scene by its id, store included, do
 * not check the account, so a caller passes the id through ownScene first. Scenes are ordered by
 * their sort column, with the id settling equal values, and channels by rowid. The writing methods
 * report failure through their result, while ownScene throws.
 */
#include "SceneStore.h"

#include "DeviceServiceMembers.h"

namespace LocalCloud {

long long SceneStore::ownScene(long long accountId, const json& params) {
    const long long scene = integer(params, "sceneId", 0);
    // Another account's scene is refused just like one that does not exist.
    if (_store.query("SELECT 1 FROM scenes WHERE id = ? AND account_id = ?", {scene, accountId}).empty())
        throw Refusal(kNotFound, "no such scene");
    return scene;
}

long long SceneStore::count(long long accountId) {
    const auto rows = _store.query("SELECT COUNT(*) FROM scenes WHERE account_id = ?", {accountId});
    return rows.empty() ? 0 : Store::integer(rows[0], 0);
}

// The row must hold id, name and sort in that order, as both scenesOf queries select them. The
// numbers go out as text.
json SceneStore::sceneJson(const Store::Row& row) {
    const long long id = Store::integer(row, 0);
    const auto count = _store.query("SELECT COUNT(*) FROM scene_channels WHERE scene_id = ?", {id});
    return json{{"sceneId", std::to_string(id)},
                {"sceneName", Store::text(row, 1)},
                {"sort", std::to_string(Store::integer(row, 2))},
                {"channelNum", std::to_string(count.empty() ? 0 : Store::integer(count[0], 0))}};
}

json SceneStore::scenesOf(long long accountId) {
    json scenes = json::array();
    for (const auto& row : _store.query("SELECT id, name, sort FROM scenes WHERE account_id = ? ORDER BY sort, id", {accountId}))
        scenes.push_back(sceneJson(row));
    return scenes;
}

json SceneStore::scenesOf(long long accountId, const std::string& serial, long long channel) {
    json scenes = json::array();
    for (const auto& row : _store.query("SELECT id, name, sort FROM scenes WHERE account_id = ? ORDER BY sort, id", {accountId})) {
        json scene = sceneJson(row);
        const bool belongs = !_store.query("SELECT 1 FROM scene_channels WHERE scene_id = ? AND serial = ? AND channel = ?",
                                           {Store::integer(row, 0), serial, channel})
                                  .empty();
        scene["belongStatus"] = belongs ? "BELONG" : "NOT_BELONG";
        scenes.push_back(std::move(scene));
    }
    return scenes;
}

long long SceneStore::store(long long accountId, long long scene, const std::string& name, bool replacesChannels,
                            const Channels& channels) {
    const bool stored = _store.transaction([&] {
        // scene is captured by reference and becomes the new id here, so the channel rows below
        // and the final return use it.
        if (scene == 0) {
            // One past the highest sort in use: 1, 2 and 5 give 6, and an account without scenes
            // gives 1.
            const auto last = _store.query("SELECT COALESCE(MAX(sort), 0) + 1 FROM scenes WHERE account_id = ?", {accountId});
            if (_store.execute("INSERT INTO scenes (account_id, name, sort) VALUES (?, ?, ?)",
                               {accountId, name, Store::integer(last[0], 0)}) != 1)
                return false;
            // Has to be read before the scene_channels inserts, which can change
            // last_insert_rowid().
            scene = Store::integer(_store.query("SELECT last_insert_rowid()")[0], 0);
        } else if (!name.empty() && _store.execute("UPDATE scenes SET name = ? WHERE id = ?", {name, scene}) != 1) {
            return false;
        }
        // An empty list with replacesChannels set clears the scene; without the flag, channels is
        // ignored. Inserting in list order gives the rowid order that channelsOf reads back.
        if (replacesChannels) {
            _store.execute("DELETE FROM scene_channels WHERE scene_id = ?", {scene});
            for (const auto& [serial, channel] : channels)
                if (_store.execute("INSERT OR IGNORE INTO scene_channels (scene_id, serial, channel) VALUES (?, ?, ?)",
                                   {scene, serial, (long long)channel}) < 0)
                    return false;
        }
        return true;
    });
    return stored ? scene : 0;
}

SceneStore::Channels SceneStore::channelsOf(long long scene) {
    Channels channels;
    for (const auto& row : _store.query("SELECT serial, channel FROM scene_channels WHERE scene_id = ? ORDER BY rowid", {scene}))
        channels.emplace_back(Store::text(row, 0), int(Store::integer(row, 1)));
    return channels;
}

bool SceneStore::remove(long long scene) {
    return _store.transaction([&] {
        // A scene without channels deletes zero rows here and goes on. The scene itself must be
        // exactly one row, so a missing one gives false.
        return _store.execute("DELETE FROM scene_channels WHERE scene_id = ?", {scene}) >= 0 &&
               _store.execute("DELETE FROM scenes WHERE id = ?", {scene}) == 1;
    });
}

bool SceneStore::reorder(const std::vector<std::pair<long long, long long>>& sorts) {
    return _store.transaction([&] {
        // A single id that matches no scene makes the whole call return false.
        for (const auto& [scene, sort] : sorts)
            if (_store.execute("UPDATE scenes SET sort = ? WHERE id = ?", {sort, scene}) != 1) return false;
        return true;
    });
}

bool SceneStore::changeChannel(const std::string& serial, long long channel,
                               const std::vector<std::pair<long long, bool>>& changes) {
    return _store.transaction([&] {
        // Both statements take scene, serial and channel in the same order, so one value list
        // serves either. Adding a channel already there, or removing one that is not, changes zero
        // rows and counts as success.
        for (const auto& [scene, add] : changes)
            if (_store.execute(add ? "INSERT OR IGNORE INTO scene_channels (scene_id, serial, channel) VALUES (?, ?, ?)"
                                   : "DELETE FROM scene_channels WHERE scene_id = ? AND serial = ? AND channel = ?",
                               {scene, serial, channel}) < 0)
                return false;
        return true;
    });
}

}  // namespace LocalCloud

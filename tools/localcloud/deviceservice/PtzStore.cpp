/*
 * Answers the pan-tilt commands of a channel, with its presets, patrols, trails, guard and timed
 * tasks all kept in one JSON setting. PtzStore::answer loads that state (or the factory one),
 * hands a copy to the command's entry in table(), and writes the copy back when the entry reports
 * a change. Entries see only the state, so the two that concern the head, setting and locating a
 * preset, are finished in answer. PtzStore::recordMove adds to the same state from outside the
 * commands, and both take stateTurn() from their read to their write. Input that breaks a rule is
 * thrown as Invalid before anything is stored.
 */
#include "PtzStore.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "PanTilt.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr const char* kStateKey = "cmd:ptz";
// Factory states carry this as their "max_preset", which bounds ptz_preset_set; the other commands
// that take a preset check against the constant itself.
constexpr long long kMaxPreset = 255;
// Nodes of one patrol: the check comes before the push, so the 32nd is taken and the 33rd refused.
constexpr size_t kNodeLimit = 32;
// Counted in bytes, so a name in a script of several bytes a letter reaches the limit with fewer
// letters.
constexpr size_t kNameLimit = 64;
constexpr long long kMaxSpeed = 255;
constexpr long long kMaxSeconds = 86400;
// The nodes of the trails a channel leaves the factory with.
constexpr long long kRecordedNodes = 24;
// A trail holds at most this many moves; later ones are not kept.
constexpr size_t kTrailNodeLimit = 256;

using Invalid = PtzStore::Invalid;

// A command and a move may arrive side by side on the server's threads; each reads, changes and writes the
// channel's whole state, so they take turns.
std::mutex& stateTurn() {
    // One mutex serves all devices and channels. It is not recursive: an entry of table() runs
    // with it held and must not call answer or recordMove.
    static std::mutex turn;
    return turn;
}

long long number(const json& param, const char* name, long long lowest, long long highest) {
    const auto found = param.find(name);
    if (found == param.end() || !found->is_number_integer())
        throw Invalid{std::string("\"") + name + "\" must be a whole number"};
    const long long value = found->get<long long>();
    if (value < lowest || value > highest)
        throw Invalid{std::string("\"") + name + "\" is out of range"};
    return value;
}

// Booleans come as true/false, or as 0 and 1 from clients that write them as numbers.
bool ptzFlag(const json& param, const char* name) {
    const auto found = param.find(name);
    if (found != param.end() && found->is_boolean()) return found->get<bool>();
    // A number other than 0 and 1 falls through to the refusal, and so does a missing member:
    // there is no default.
    if (found != param.end() && found->is_number_integer() && (*found == 0 || *found == 1)) return *found == 1;
    throw Invalid{std::string("\"") + name + "\" must be true or false"};
}

// -1 (or none) asks for every entry; otherwise the entry must exist.
long long wanted(const json& param, const char* name) {
    if (!param.contains(name)) return -1;
    // The lower bound of -1 lets a client write "all" out. Only the range is checked here, so
    // callers look the id up with entry() themselves.
    return number(param, name, -1, 1LL << 31);
}

// Throws rather than returning null, so callers dereference the result at once. The pointer leads
// into `list` and holds only until that list grows, shrinks or is replaced.
json* entry(json& list, const char* idName, long long id) {
    for (auto& item : list)
        if (item.value(idName, -2LL) == id) return &item;
    throw Invalid{std::string("no such ") + idName};
}

// Unlike entry(), returns null for an absent preset, since ptz_preset_set and patrolOut have a use
// for that case. Adding or erasing presets makes the pointer stale.
json* preset(json& state, long long presetno) {
    for (auto& item : state["presets"])
        if (item["presetno"] == presetno) return &item;
    return nullptr;
}

// A preset as the device lists it: where it points stays inside.
json presetsList(const json& state) {
    json list = json::array();
    for (const auto& item : state["presets"]) list.push_back({{"presetno", item["presetno"]}, {"name", item["name"]}});
    // New presets are appended to the state, so its order is that of creation: with 1, 2, 3, 5
    // kept, adding 4 stores 1, 2, 3, 5, 4, and the reply still lists 1 to 5.
    std::sort(list.begin(), list.end(), [](const json& a, const json& b) { return a["presetno"] < b["presetno"]; });
    return list;
}

// Nodes keep only the preset's number, and the name is looked up for each reply, so a renamed
// preset shows its new name in every patrol. The reply calls the list "preset" where the state
// calls it "nodes".
json patrolOut(json& state, const json& patrol) {
    json nodes = json::array();
    for (const auto& node : patrol["nodes"]) {
        const json* named = preset(state, node["presetno"].get<long long>());
        nodes.push_back({{"presetno", node["presetno"]}, {"name", named ? (*named)["name"] : json("")},
                         {"staySeconds", node["staySeconds"]}});
    }
    return {{"patrolid", patrol["patrolid"]}, {"bStart", patrol["bStart"]}, {"speed", patrol["speed"]}, {"preset", nodes}};
}

// The head runs one tour at a time: a patrol or a trail that starts stops the others.
void stopTours(json& state) {
    // Only the running flags are cleared; a trail's "recording" mark is left to ptz_trail_rec.
    for (auto& patrol : state["patrols"]) patrol["bStart"] = false;
    for (auto& trail : state["trails"]) trail["bStart"] = false;
}

using PtzCommand = std::function<json(json& state, const json& param, bool& changed)>;

// Built once, on first use, and shared by handles and answer, so an entry added here is both
// recognised and run. An entry must set `changed` for its edits to be stored. It works on answer's
// copy of the state, so one that throws halfway leaves the kept state as it was.
const std::map<std::string, PtzCommand>& table() {
    static const std::map<std::string, PtzCommand> commands = [] {
        std::map<std::string, PtzCommand> t;
        t["ptz_ability_get"] = [](json& state, const json&, bool&) { return json{{"max_preset", state["max_preset"]}}; };
        t["ptz_presets_get"] = [](json& state, const json&, bool&) { return json{{"presetsList", presetsList(state)}}; };
        t["ptz_preset_set"] = [](json& state, const json& param, bool& changed) {
            const long long presetno = number(param, "presetno", 1, state["max_preset"].get<long long>());
            const auto name = param.find("name");
            if (name == param.end() || !name->is_string() || name->get<std::string>().empty() ||
                name->get<std::string>().size() > kNameLimit)
                throw Invalid{"\"name\" must be a text"};
            // An existing preset is renamed in place, which keeps the patrol nodes that refer to
            // its number. In either case the entry gets its "pan" and "tilt" from answer, which
            // can read the head.
            if (json* found = preset(state, presetno))
                (*found)["name"] = *name;
            else
                state["presets"].push_back({{"presetno", presetno}, {"name", *name}});
            changed = true;
            return json::object();
        };
        t["ptz_preset_delete"] = [](json& state, const json& param, bool& changed) {
            const long long presetno = number(param, "presetno", 1, kMaxPreset);
            if (!preset(state, presetno)) throw Invalid{"no such preset"};
            auto& presets = state["presets"];
            presets.erase(std::remove_if(presets.begin(), presets.end(),
                                         [&](const json& item) { return item["presetno"] == presetno; }),
                          presets.end());
            // The patrols lose the nodes that stood on it.
            for (auto& patrol : state["patrols"]) {
                // All nodes on the preset go, however often it occurs. From the factory state,
                // deleting preset 3 leaves patrol 0 with presets 1 and 2, and patrol 1 with preset
                // 5 alone.
                auto& nodes = patrol["nodes"];
                nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                           [&](const json& node) { return node["presetno"] == presetno; }),
                            nodes.end());
            }
            changed = true;
            return json::object();
        };
        // Only checks the request; answer moves the head afterwards. Nothing in the state changes,
        // so `changed` stays false and no write follows.
        t["ptz_preset_locate"] = [](json& state, const json& param, bool&) {
            if (!preset(state, number(param, "presetno", 1, kMaxPreset))) throw Invalid{"no such preset"};
            if (param.contains("movespeed")) number(param, "movespeed", 1, kMaxSpeed);
            return json::object();
        };
        t["ptz_patrols_get"] = [](json& state, const json& param, bool&) {
            const long long id = wanted(param, "patrolid");
            json list = json::array();
            // Called for its throw: an unknown id is refused instead of giving an empty list.
            if (id != -1) entry(state["patrols"], "patrolid", id);
            for (const auto& patrol : state["patrols"])
                if (id == -1 || patrol["patrolid"] == id) list.push_back(patrolOut(state, patrol));
            return json{{"patrolsList", list}};
        };
        t["ptz_patrol_locate"] = [](json& state, const json& param, bool& changed) {
            json& patrol = *entry(state["patrols"], "patrolid", number(param, "patrolid", 0, 1LL << 31));
            // Required and checked for its range; the patrol's stored speed stays as it was.
            number(param, "speed", 0, kMaxSpeed);
            if (patrol["nodes"].empty()) throw Invalid{"the patrol has no nodes"};
            // Must come before the flag is set, because it clears this patrol's flag along with
            // the others.
            stopTours(state);
            patrol["bStart"] = true;
            changed = true;
            return json::object();
        };
        t["ptz_patrol_stop"] = [](json& state, const json& param, bool& changed) {
            // Stopping a patrol that is not running succeeds as well.
            entry(state["patrols"], "patrolid", number(param, "patrolid", 0, 1LL << 31))->operator[]("bStart") = false;
            changed = true;
            return json::object();
        };
        t["ptz_patrol_set_speed"] = [](json& state, const json& param, bool& changed) {
            json& patrol = *entry(state["patrols"], "patrolid", number(param, "patrolid", 0, 1LL << 31));
            patrol["speed"] = number(param, "speed", 0, kMaxSpeed);
            changed = true;
            return json::object();
        };
        t["ptz_patrol_add_node"] = [](json& state, const json& param, bool& changed) {
            json& patrol = *entry(state["patrols"], "patrolid", number(param, "patrolid", 0, 1LL << 31));
            const long long presetno = number(param, "presetno", 1, kMaxPreset);
            const long long seconds = number(param, "staySeconds", 1, kMaxSeconds);
            // Nodes may only name presets that exist, which is what lets patrolOut find their
            // names. The same preset may stand in a patrol more than once, each time with its own
            // stay.
            if (!preset(state, presetno)) throw Invalid{"no such preset"};
            if (patrol["nodes"].size() >= kNodeLimit) throw Invalid{"the patrol is full"};
            patrol["nodes"].push_back({{"presetno", presetno}, {"staySeconds", seconds}});
            changed = true;
            return json::object();
        };
        t["ptz_patrol_del_node"] = [](json& state, const json& param, bool& changed) {
            json& patrol = *entry(state["patrols"], "patrolid", number(param, "patrolid", 0, 1LL << 31));
            auto& nodes = patrol["nodes"];
            // The index is a position in the patrol, not a preset's number, since a preset can
            // occur twice. Three nodes allow 0 to 2. An empty patrol makes the highest -1, so
            // every index is refused; without the cast to a signed type, 0 - 1 would wrap to a
            // huge bound.
            const long long index = number(param, "presetindex", 0, static_cast<long long>(nodes.size()) - 1);
            nodes.erase(nodes.begin() + index);
            changed = true;
            return json::object();
        };
        t["ptz_trail_get"] = [](json& state, const json& param, bool&) {
            const long long id = wanted(param, "trailid");
            if (id != -1) entry(state["trails"], "trailid", id);
            json list = json::array();
            for (const auto& trail : state["trails"])
                if (id == -1 || trail["trailid"] == id)
                    list.push_back({{"trailid", trail["trailid"]}, {"bStart", trail["bStart"]}, {"node_cnt", trail["node_cnt"]}});
            return json{{"trailList", list}};
        };
        // A start records the trail anew (the head records one trail at a time); the stop keeps the moves
        // started meanwhile. A stop of a trail that does not record changes nothing.
        t["ptz_trail_rec"] = [](json& state, const json& param, bool& changed) {
            json& trail = *entry(state["trails"], "trailid", number(param, "trailid", 0, 1LL << 31));
            const bool start = ptzFlag(param, "bstart");
            if (start) {
                stopTours(state);
                // Clears the mark from all trails, this one too, before it is set below.
                // recordMove relies on there being at most one.
                for (auto& other : state["trails"]) other.erase("recording");
                // Starting again on a trail that is already recording drops the moves gathered so
                // far.
                trail["nodes"] = json::array();
                // Stays 0 until the stop counts the moves, so ptz_trail_action refuses to run a
                // trail that is still being recorded.
                trail["node_cnt"] = 0;
                trail["recording"] = true;
            } else if (trail.value("recording", false)) {
                // Three moves recorded give a count of 3; a recording stopped without a move gives
                // 0, and the trail counts as free.
                trail["node_cnt"] = trail.value("nodes", json::array()).size();
                trail.erase("recording");
            }
            changed = true;
            return json::object();
        };
        t["ptz_trail_action"] = [](json& state, const json& param, bool& changed) {
            json& trail = *entry(state["trails"], "trailid", number(param, "trailid", 0, 1LL << 31));
            const bool start = ptzFlag(param, "bstart");
            // Only a start needs nodes; a stop is accepted for an empty trail too.
            if (start && trail["node_cnt"] == 0) throw Invalid{"the trail holds no nodes"};
            // A start ends whatever tour runs, then sets its own flag; a stop touches this trail
            // alone.
            if (start) stopTours(state);
            trail["bStart"] = start;
            changed = true;
            return json::object();
        };
        t["ptz_guard_get"] = [](json& state, const json&, bool&) { return state["guard"]; };
        t["ptz_guard_set"] = [](json& state, const json& param, bool& changed) {
            const long long presetno = number(param, "preset", 1, kMaxPreset);
            const long long seconds = number(param, "stayseconds", 1, kMaxSeconds);
            // Checked before either value is written, so the guard's preset and its wait change
            // together. Whether the guard is on is left to ptz_guard_action.
            if (!preset(state, presetno)) throw Invalid{"no such preset"};
            state["guard"]["preset"] = presetno;
            state["guard"]["stayseconds"] = seconds;
            changed = true;
            return json::object();
        };
        t["ptz_guard_action"] = [](json& state, const json& param, bool& changed) {
            state["guard"]["bstart"] = ptzFlag(param, "bstart");
            changed = true;
            return json::object();
        };
        t["ptz_time_task_list_get"] = [](json& state, const json&, bool&) { return json{{"list", state["kinds"]}}; };
        t["ptz_time_task_get"] = [](json& state, const json& param, bool&) {
            const long long id = wanted(param, "taskid");
            if (id != -1) entry(state["tasks"], "taskid", id);
            json list = json::array();
            // Tasks go out just as they are stored, so a member added to the state's tasks appears
            // in the reply too.
            for (const auto& task : state["tasks"])
                if (id == -1 || task["taskid"] == id) list.push_back(task);
            return json{{"task", list}};
        };
        // The whole list comes back: every task of the device once, each with all its members.
        t["ptz_time_task_set"] = [](json& state, const json& param, bool& changed) {
            const auto given = param.find("task");
            // The equal size, the id range and the refusal of repeats together prove that each
            // task is given exactly once. With four tasks, ids 0, 1, 2 fail here, and 0, 1, 2, 2
            // fail at the second 2.
            if (given == param.end() || !given->is_array() || given->size() != state["tasks"].size())
                throw Invalid{"\"task\" must hold every timed task"};
            // Kind 0 is no entry of "kinds": it marks a task with no tour, as the factory's free
            // tasks have it, so it is added by hand.
            std::set<long long> kinds{0};
            for (const auto& kind : state["kinds"]) kinds.insert(kind["id"].get<long long>());
            json tasks = state["tasks"];
            std::set<long long> seen;
            for (const auto& item : *given) {
                if (!item.is_object()) throw Invalid{"\"task\" must hold objects"};
                // Takes the ids to run from 0 without gaps, as factoryState numbers them; a gap
                // there would make a task impossible to set.
                const long long id = number(item, "taskid", 0, static_cast<long long>(tasks.size()) - 1);
                if (!seen.insert(id).second) throw Invalid{"a task comes twice"};
                json& task = *entry(tasks, "taskid", id);
                task["bEnable"] = ptzFlag(item, "bEnable");
                // Each hour and minute is checked by itself and the two ends are not compared, so
                // a task from 22:00 to 6:00 passes.
                task["begin_hour"] = number(item, "begin_hour", 0, 23);
                task["begin_min"] = number(item, "begin_min", 0, 59);
                task["end_hour"] = number(item, "end_hour", 0, 23);
                task["end_min"] = number(item, "end_min", 0, 59);
                const long long kind = number(item, "list_id", 0, 1LL << 31);
                if (!kinds.count(kind)) throw Invalid{"no such task kind"};
                task["list_id"] = kind;
            }
            state["tasks"] = tasks;
            changed = true;
            return json::object();
        };
        return t;
    }();
    return commands;
}

json task(int id, bool enabled, int beginHour, int beginMin, int endHour, int endMin, int kind) {
    return {{"taskid", id}, {"bEnable", enabled}, {"begin_hour", beginHour}, {"begin_min", beginMin},
            {"end_hour", endHour}, {"end_min", endMin}, {"list_id", kind}};
}

}  // namespace

// What a channel answers with until a command first changes something; reading alone stores
// nothing.
json PtzStore::factoryState() {
    const auto node = [](int presetno, int seconds) { return json{{"presetno", presetno}, {"staySeconds", seconds}}; };
    // Each preset where the head points for it (steps from home, PanTilt.h).
    const auto place = [](int presetno, const char* name, int pan, int tilt) {
        return json{{"presetno", presetno}, {"name", name}, {"pan", pan}, {"tilt", tilt}};
    };
    // The parts refer to one another by number: patrol nodes and the guard name presets, and each
    // task's "list_id" names an entry of "kinds" or 0. Whoever changes one list must keep the
    // others in step. The recorded trails carry only a count (24 and 12) and no "nodes", which
    // ptz_trail_rec creates when a recording starts.
    return {
        {"max_preset", kMaxPreset},
        {"presets", json::array({place(1, "Gate", 0, 0), place(2, "Driveway", -6, 0), place(3, "Garden", 5, -3),
                                 place(5, "Back door", 12, 2)})},
        // Patrols and trails are numbered from 0; the application shows them from 1 ("Cruise line-1", "Trail-1").
        {"patrols", json::array({{{"patrolid", 0}, {"bStart", false}, {"speed", 2},
                                  {"nodes", json::array({node(1, 10), node(2, 15), node(3, 10)})}},
                                 {{"patrolid", 1}, {"bStart", false}, {"speed", 4},
                                  {"nodes", json::array({node(3, 20), node(5, 30)})}}})},
        // Two trails recorded, two free.
        {"trails", json::array({{{"trailid", 0}, {"bStart", false}, {"node_cnt", kRecordedNodes}},
                                {{"trailid", 1}, {"bStart", false}, {"node_cnt", kRecordedNodes / 2}},
                                {{"trailid", 2}, {"bStart", false}, {"node_cnt", 0}},
                                {{"trailid", 3}, {"bStart", false}, {"node_cnt", 0}}})},
        {"guard", {{"preset", 1}, {"stayseconds", 60}, {"bstart", true}}},
        // The device's fixed set of timed tasks: two in use, two free.
        {"tasks", json::array({task(0, true, 8, 0, 12, 0, 1), task(1, true, 18, 30, 22, 0, 3),
                               task(2, false, 0, 0, 0, 0, 0), task(3, false, 0, 0, 0, 0, 0)})},
        // The tours a task runs, named as the application names the patrols and trails they are.
        {"kinds", json::array({{{"id", 1}, {"name", "Cruise line-1"}},
                               {{"id", 2}, {"name", "Cruise line-2"}},
                               {{"id", 3}, {"name", "Trail-1"}},
                               {{"id", 4}, {"name", "Auto scan"}}})},
    };
}

bool PtzStore::handles(const std::string& method) { return table().count(method) != 0; }

// `channel` counts from 0. Whatever goes wrong, from an unknown method to a failed write, comes
// out as Invalid with a text for the reply.
json PtzStore::answer(const std::string& serial, int channel, const std::string& method, const json& param,
                      DeviceSettings& head) {
    const auto found = table().find(method);
    if (found == table().end()) throw Invalid{"Method not found"};
    // Commands without arguments may come with a null "param"; the entries then see an empty
    // object and report members they miss in the usual way.
    const json given = param.is_null() ? json::object() : param;
    if (!given.is_object()) throw Invalid{"\"param\" must be an object"};
    // Held until the return, so the head's position is read or set in the same turn as the state
    // that goes with it.
    const std::lock_guard<std::mutex> turn(stateTurn());
    json state = _tables.setting(serial, channel, kStateKey, json());
    // A channel with nothing stored reads as null and lands here.
    if (!state.is_object()) state = factoryState();
    bool changed = false;
    json result = found->second(state, given, changed);
    // The head's channels count from 1: channel 0 here is channel 1 there.
    const int headChannel = channel + 1;
    if (method == "ptz_preset_set") {
        // The entry has already checked the number and made sure the preset exists, so the pointer
        // cannot be null. The position has to be filled in before the write below, or it would be
        // lost with the copy.
        json& kept = *preset(state, given["presetno"].get<long long>());
        const PanTiltPosition at = panTiltPosition(head, headChannel);
        kept["pan"] = at.pan;
        kept["tilt"] = at.tilt;
    }
    if (changed && !_tables.setSetting(serial, channel, kStateKey, state)) throw Invalid{"the setting could not be kept"};
    if (method == "ptz_preset_locate") {
        const json& called = *preset(state, given["presetno"].get<long long>());
        // A preset stored without a position reads as 0, 0, so the head goes home for it.
        placePanTilt(head, headChannel, {called.value("pan", 0), called.value("tilt", 0)});
    }
    return result;
}

// Keeps the directions of a move, not its size: a panLeft of -7 with a tiltUp of 0 becomes -1 and
// 0.
void PtzStore::recordMove(const std::string& serial, int channel, long long panLeft, long long tiltUp) {
    const auto sign = [](long long value) { return value > 0 ? 1 : value < 0 ? -1 : 0; };
    // A move in no direction is no node, and it is dropped before the lock is taken.
    if (sign(panLeft) == 0 && sign(tiltUp) == 0) return;
    const std::lock_guard<std::mutex> turn(stateTurn());
    json state = _tables.setting(serial, channel, kStateKey, json());
    // A recording begins with a stored state, so a channel without one has no trail to add to and
    // the factory state is not needed.
    if (!state.is_object() || !state["trails"].is_array()) return;
    for (auto& trail : state["trails"]) {
        if (!trail.value("recording", false)) continue;
        json& nodes = trail["nodes"];
        if (!nodes.is_array()) nodes = json::array();
        // A full trail goes on recording but takes no more, so the count at the stop is 256 at
        // most.
        if (nodes.size() >= kTrailNodeLimit) return;
        nodes.push_back({{"panLeft", sign(panLeft)}, {"tiltUp", sign(tiltUp)}});
        _tables.setSetting(serial, channel, kStateKey, state);
        // At most one trail records, so the search ends with the first one found.
        return;
    }
}

// Null means no fault is scripted for this method. A script whose "method" is missing or not a
// text applies to every method; otherwise the name must match exactly. The script is returned
// whole, for the caller to act on.
json PtzStore::fault(const std::string& serial, int channel, const std::string& method) {
    const json scripted = _tables.setting(serial, channel, "ptz_fault", json());
    if (!scripted.is_object()) return nullptr;
    const auto only = scripted.find("method");
    if (only != scripted.end() && only->is_string() && *only != method) return nullptr;
    return scripted;
}

}  // namespace LocalCloud

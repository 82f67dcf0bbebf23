# Sourced by StepsScript.sh after message-centre.steps (--then), the service still running: the centre asked for
# the badges; "More"'s mark-all-read sent an empty body and the tapped row its one ID; the edit page deleted
# nothing; every personal message of the demo account is read and none is gone; the personal messages' push
# switch was sent off once with the other three as the service had them (all on), and the service keeps it off.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
record=$(localcloud_control GET requests) || exit 1
listed=$(share_request demo /v1/uac/personal_msg/list '{"pageSize": 100}') || exit 1
switches=$(share_request demo /v1/mns/get_switch) || exit 1
python3 - "$record" "$listed" "$switches" <<'PY' || exit 1
import json, sys
record, listed, switches = (json.loads(a) for a in sys.argv[1:4])
# An empty dictionary goes out as no body at all.
sent = lambda path: [e.get("body") or {} for e in record["data"] if e.get("path") == path]
if not sent("/v1/uac/msg/badges"):
    sys.exit("the centre never asked for its badges")
if sent("/v1/uac/personal_msg/delete"):
    sys.exit(f"messages were deleted: {sent('/v1/uac/personal_msg/delete')}")
updates = sent("/v1/uac/personal_msg/update")
if {} not in updates:
    sys.exit(f"\"Mark all as read\" sent no empty body: {updates}")
items = (listed.get("data") or {}).get("items")
if listed.get("code") != 1000 or not isinstance(items, list) or len(items) < 2:
    sys.exit(f"the account's messages are not listed: {listed}")
withdrawn = [m for m in items if m.get("msgContent") == "shareowner stopped sharing \"Barn camera\" with you"]
if len(withdrawn) != 1:
    sys.exit(f"not one message of the withdrawn offer: {items}")
if {"msgIdList": [withdrawn[0]["id"]]} not in updates:
    sys.exit(f"the tapped row was not marked read by its ID {withdrawn[0]['id']}: {updates}")
unread = [m for m in items if m.get("readStatus") != "READ"]
if unread:
    sys.exit(f"messages left unread: {unread}")
changes = sent("/v1/mns/modify_switch")
expected = {"alarmSwitch": 1, "userSwitch": 0, "noticeSwitch": 1, "offlineSwitch": 1}
if changes != [expected]:
    sys.exit(f"the personal switch was not sent off once with the others on: {changes}")
state = switches.get("data") or {}
if switches.get("code") != 1000 or state.get("userSwitch") != 0 or state.get("alarmSwitch") != 1:
    sys.exit(f"the service does not keep the personal switch off: {switches}")
PY

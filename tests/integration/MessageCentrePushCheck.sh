# Sourced by StepsScript.sh after share-message.steps (--then): scripts/push sent the share message; the detail
# its banner opened marked exactly that message read by its uuid (no ID came with the push), and the service
# now lists it read.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
grep -q 'sent to the phone' "$home/pushed.txt" 2>/dev/null || { echo "scripts/push sent nothing: $(cat "$home/pushed.txt")"; exit 1; }
if ! grep -q '#messagePersonalContentList' "$home/program.log"; then
  echo "the banner opened no message detail:"; grep -E '^UILabel' "$home/program.log" | tail -20; exit 1
fi
record=$(localcloud_control GET requests) || exit 1
listed=$(share_request demo /v1/uac/personal_msg/list '{"pageSize": 100}') || exit 1
python3 - "$record" "$listed" <<'PY' || exit 1
import json, sys
record, listed = json.loads(sys.argv[1]), json.loads(sys.argv[2])
sent = lambda path: [e.get("body") for e in record["data"] if e.get("path") == path]
reads = sent("/v1/uac/personal_msg/update_by_uuid")
if len(reads) != 1 or not isinstance(reads[0], dict) or not reads[0].get("msgId"):
    sys.exit(f"the detail did not mark the pushed message read by its uuid once: {reads}")
if sent("/v1/uac/personal_msg/update"):
    sys.exit(f"the pushed message was marked read by an ID it does not have: {sent('/v1/uac/personal_msg/update')}")
uuid = reads[0]["msgId"]
def pushed_id(sent_body):
    # "message_body" as an object or as its JSON text.
    body = ((sent_body or {}).get("payload") or {}).get("message_body") or {}
    body = json.loads(body) if isinstance(body, str) else body
    return (body.get("messageData") or {}).get("msgId")
pushed = [pushed_id(b) for b in sent("/push/send") if isinstance(b, dict)]
if pushed and pushed[-1] != uuid:
    sys.exit(f"the detail marked {uuid}, the push carried {pushed}")
items = (listed.get("data") or {}).get("items") or []
message = [m for m in items if m.get("msgUuid") == uuid]
if len(message) != 1 or message[0].get("readStatus") != "READ":
    sys.exit(f"the pushed message {uuid} is not listed read: {message or items}")
PY

# Sourced by StepsScript.sh after feedback.steps (--then): the service holds one feedback of the demo account with
# the walk's text, the type picked, and two pictures that were uploaded and can be fetched as JPEG.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
listed=$(share_request demo /v1/ums/feedback/list '{"pageStart": 1, "pageSize": 10}') || exit 1
feedback_id=$(python3 -c 'import json, sys
items = (json.loads(sys.argv[1]).get("data") or {}).get("items") or []
print(items[0].get("id", "") if len(items) == 1 else "")' "$listed")
[[ -n $feedback_id ]] || { echo "the service holds no single feedback of the demo account: $listed"; exit 1; }
info=$(share_request demo /v1/ums/feedback/info "{\"feedbackId\": \"$feedback_id\"}") || exit 1
python3 - "$info" "$cloud_home/localcloud/ca.pem" <<'PY' || exit 1
import json, ssl, sys, urllib.request
data = json.loads(sys.argv[1]).get("data") or {}
if data.get("problem") != "The night picture of Front door flickers after midnight":
    sys.exit(f"the feedback's text is {data.get('problem')!r}")
if str(data.get("type", "")) in ("", "0"):
    sys.exit(f"the feedback has no type ({data.get('type')!r})")
pictures = data.get("pictures") or []
if len(pictures) != 2:
    sys.exit(f"the feedback has {len(pictures)} pictures; two were expected")
context = ssl.create_default_context(cafile=sys.argv[2])
for url in pictures:
    body = urllib.request.urlopen(url, context=context, timeout=20).read()
    if not body.startswith(b"\xff\xd8"):
        sys.exit(f"a picture of the feedback is no JPEG ({len(body)} bytes)")
PY

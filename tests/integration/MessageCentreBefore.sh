# Sourced by StepsScript.sh before message-centre.steps (--before): another account (ShareSupport.sh's owner)
# offers its "Barn camera" to the demo account's phone and withdraws the offer, so the demo account holds, beside
# the seeded messages, one unread message whose text no to-do shows, which the walk opens.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
share_accounts || { echo "the sharing accounts were not made"; exit 1; }
offered=$(share_request owner /v1/udms/device/share/add "{\"deviceSn\": \"$share_camera\", \"account\": \"$share_demo_phone\"}") ||
  exit 1
number=$(share_request owner /v1/udms/device/share/list "{\"deviceSn\": \"$share_camera\"}" | python3 -c '
import json, sys
print(next((s["shareNumber"] for s in (json.load(sys.stdin).get("data") or {}).get("sharedList") or []
            if s.get("shareStatus") == "INIT"), ""))')
[[ -n "$number" ]] || { echo "the owner's offer was not made: $offered"; exit 1; }
withdrawn=$(share_request owner /v1/udms/device/share/updateShareStatus \
  "{\"shareNumber\": \"$number\", \"shareStatus\": \"SHARE_CANCEL\"}") || exit 1
grep -q '"code": 1000' <<<"$withdrawn" || { echo "the offer was not withdrawn: $withdrawn"; exit 1; }

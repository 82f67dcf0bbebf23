# Sourced by StepsScript.sh before share-accept.steps (--before): the owner's camera shared by a QR code, as the
# owner's phone shows it ("create_qrcode", talk granted besides view), written as the picture the walk's `camera`
# line holds up to the scanner (share-code.png beside the walk's copy of the steps). The token stays in this
# shell only ($share_token, for ShareAcceptCheck.sh).
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
share_accounts || { echo "the sharing accounts were not made"; exit 1; }
share_offered='{"view": true, "voice": true, "localRecord": false, "ptz": false, "cloudRecord": false, "alarmMsg": false}'
share_token=$(share_request owner /v1/udms/device/share/create_qrcode \
  "{\"deviceSn\": \"$share_camera\", \"permission\": $share_offered}" | python3 -c 'import json, sys
reply = json.load(sys.stdin)
token = (reply.get("data") or {}).get("shareToken") if reply.get("code") == 1000 else None
if not isinstance(token, str) or not token: sys.exit("no share code: %s" % reply.get("code"))
print(token)') || exit 1
"${NIMBRAVA_SHARE_CODE_PICTURE:?the test names the code picture tool}" "DEVICESHARE:$share_token" \
  "$(dirname "$steps")/share-code.png" || exit 1

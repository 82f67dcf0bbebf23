# Sourced in the background by StepsScript.sh while my-shares.steps runs (--meanwhile): once the phone has uploaded
# its push token and the steps have dumped the home page, the owner shares its camera with the demo account's phone
# (view and pan-tilt); the service pushes the offer ("device_share_message") to the phone, which shows its banner.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
for _ in $(seq 600); do
  grep -q '^UILabel (' "$home/program.log" 2>/dev/null &&
    localcloud_control GET requests 2>/dev/null | grep -q '/v1/ums/upload_userInfo' && break
  sleep 0.25
done
share_request owner /v1/udms/device/share/add "{\"deviceSn\": \"$share_camera\", \"account\": \"$share_demo_phone\",
  \"permission\": {\"view\": true, \"voice\": false, \"localRecord\": false, \"ptz\": true, \"cloudRecord\": false,
  \"alarmMsg\": false}}" >"$home/offer.json"

# Sourced in the background by StepsScript.sh while share-by-phone.steps runs (--meanwhile): once the steps have
# dumped the share list with the friend's offer waiting, the friend accepts it on their own phone (its "shareToMe"
# record, "updateShareStatus" ACCEPT); the service tells the owner's phone, whose banner the steps wait for.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
for _ in $(seq 600); do
  grep -q '^UILabel (.*"Waiting"' "$home/program.log" 2>/dev/null && break
  sleep 0.25
done
number=$(share_request friend /v1/udms/device/share/shareToMe "{\"deviceSn\": \"$share_demo_camera\"}" | python3 -c '
import json, sys
offers = [s for s in json.load(sys.stdin).get("data") or [] if s.get("shareStatus") == "INIT"]
print(offers[0]["shareNumber"] if offers else "")')
share_request friend /v1/udms/device/share/updateShareStatus "{\"shareNumber\": \"$number\", \"shareStatus\": \"ACCEPT\"}" \
  >"$home/accepted.json"

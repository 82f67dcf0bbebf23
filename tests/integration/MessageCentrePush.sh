# Sourced in the background by StepsScript.sh while share-message.steps runs (--meanwhile): once the phone has
# uploaded its push token and the steps have dumped the home page, scripts/push sends the demo account's phone a
# share message the service stores (its uuid and share details), whose banner the steps tap.
for _ in $(seq 600); do
  grep -q '^UILabel (' "$home/program.log" 2>/dev/null &&
    localcloud_control GET requests 2>/dev/null | grep -q '/v1/ums/upload_userInfo' && break
  sleep 0.25
done
python3 "$(dirname "${BASH_SOURCE[0]}")/../../scripts/push" --home "$cloud_home/localcloud" --port "$port" --type share \
  >"$home/pushed.txt" 2>&1

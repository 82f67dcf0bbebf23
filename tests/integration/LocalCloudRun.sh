# Sourced by the tests that run the program against a local cloud service of their own (bash).
# localcloud_start HOME LOCALCLOUD: starts the service (test mode, its own ports) under HOME/localcloud, stopped
#   when the script exits; sets $port and $device_port, and writes the program's settings (the bundle's, on
#   this instance's ports) to HOME/settings.json. Exits 1 when the service does not start.
# localcloud_control METHOD PATH [BODY]: the service's control answer (JSON) on standard output.
# localcloud_demo: sets $account and $password to the demo account's.
source "$(dirname "${BASH_SOURCE[0]}")/StopChild.sh"

localcloud_start() {
  cloud_home=$1
  local cloud_log="$cloud_home/localcloud.log"
  "$2" --home "$cloud_home/localcloud" --port 0 --device-port 0 --test-mode >"$cloud_log" 2>&1 &
  cloud=$!
  trap 'stop_child "$cloud"; wait 2>/dev/null' EXIT
  # Its first start seeds the accounts and devices, a memory-hard hash each, which a loaded machine stretches to
  # many seconds: the wait ends when it serves or stops, and gives up after a minute.
  for _ in $(seq 600); do
    grep -q "localcloud devices on" "$cloud_log" 2>/dev/null && break
    kill -0 "$cloud" 2>/dev/null || break
    sleep 0.1
  done
  port=$(sed -n 's/^localcloud listening on //p' "$cloud_log")
  device_port=$(sed -n 's/^localcloud devices on //p' "$cloud_log")
  if [[ -z "$port" || -z "$device_port" ]]; then echo "the local cloud did not start: $(cat "$cloud_log")"; exit 1; fi
  python3 - "$cloud_home" "$port" "$device_port" "$(dirname "${BASH_SOURCE[0]}")/../../resources/Settings.json" <<'PY' || exit 1
import json, sys
home, port, device_port, defaults = sys.argv[1:5]
settings = json.load(open(defaults))
for key, value in settings.items():
    if isinstance(value, str): settings[key] = value.replace("47443", port)
settings["deviceStreamPort"] = int(device_port)
with open(f"{home}/settings.json", "w") as out: json.dump(settings, out)
PY
}

localcloud_control() {
  python3 - "$cloud_home" "$port" "$@" <<'PY'
import json, ssl, sys, urllib.request
home, port, method, path = sys.argv[1:5]
body = sys.argv[5].encode() if len(sys.argv) > 5 else None
context = ssl.create_default_context(cafile=f"{home}/localcloud/ca.pem")
request = urllib.request.Request(f"https://localhost:{port}/__control/{path}", body, {"Content-Type": "application/json"},
                                 method=method)
print(urllib.request.urlopen(request, context=context, timeout=20).read().decode())
PY
}

localcloud_demo() {
  { read -r account; read -r password; } < <(python3 -c '
import json, sys
cloud = json.load(open(sys.argv[1]))
print(cloud["demoAccount"]); print(cloud["demoPassword"])' "$cloud_home/localcloud/settings.json")
}

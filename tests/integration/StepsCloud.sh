# Sourced by the steps tests: start_steps_cloud LOCALCLOUD HOME [DEVICE_JSON] starts a local cloud service (test
# mode, its own ports) under HOME/localcloud, writes the program's settings for it into HOME (the bundle's, on the
# instance's ports), gives the demo account a phone (no phone-binding prompt after the sign-in) and, when given,
# the device DEVICE_JSON; then `cloud` is the service's process and `account` and `password` the demo account's.
# The caller stops the service (kill "$cloud").
start_steps_cloud() {
  local localcloud=$1 home=$2 device=${3:-}
  local cloud_log="$home/localcloud.log"
  "$localcloud" --home "$home/localcloud" --port 0 --device-port 0 --test-mode >"$cloud_log" 2>&1 &
  cloud=$!
  for _ in $(seq 100); do grep -q "localcloud devices on" "$cloud_log" 2>/dev/null && break; sleep 0.1; done
  local port device_port
  port=$(sed -n 's/^localcloud listening on //p' "$cloud_log")
  device_port=$(sed -n 's/^localcloud devices on //p' "$cloud_log")
  if [[ -z "$port" || -z "$device_port" ]]; then echo "the local cloud did not start: $(cat "$cloud_log")"; return 1; fi
  python3 - "$home" "$port" "$device_port" "$(dirname "${BASH_SOURCE[0]}")/../../resources/Settings.json" "$device" <<'PY' || return 1
import json, ssl, sys, urllib.request
home, port, device_port, defaults, device = sys.argv[1:6]
settings = json.load(open(defaults))
for key, value in settings.items():
    if isinstance(value, str): settings[key] = value.replace("47443", port)
settings["deviceStreamPort"] = int(device_port)
with open(f"{home}/settings.json", "w") as out: json.dump(settings, out)
context = ssl.create_default_context(cafile=f"{home}/localcloud/ca.pem")
def control(path, body):
    request = urllib.request.Request(f"https://localhost:{port}/__control/{path}", json.dumps(body).encode(),
                                     {"Content-Type": "application/json"})
    urllib.request.urlopen(request, context=context, timeout=20).read()
if device: control("device", json.loads(device))
control("account_state", {"phone": "13800000000"})
cloud = json.load(open(f"{home}/localcloud/settings.json"))
with open(f"{home}/demo.env", "w") as out:
    out.write(f"{cloud['demoAccount']}\n{cloud['demoPassword']}\n")
PY
  { read -r account; read -r password; } <"$home/demo.env"
  rm -f "$home/demo.env"
}

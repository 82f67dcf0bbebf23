# Sourced by StepsScript.sh after firmware-upgrade.steps (--then): the service was asked once to start the upgrade
# of the demo cloud camera and then for its status until both files were done, and the progress pop-up was never
# refused for another pop-up still on screen.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
paths = [entry.get("path", "") for entry in json.loads(sys.argv[1])["data"]
         if isinstance(entry.get("body"), dict) and entry["body"].get("deviceSn") == "NBV300000003"]
starts = paths.count("/v1/udms/device/firmware/upgrade_version")
if starts != 1:
    sys.exit(f"the upgrade was started {starts} times")
polls = paths.count("/v1/udms/device/firmware/get_upgrade_status")
if polls < 6:
    sys.exit(f"only {polls} status queries: the upgrade did not run to its end")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
if "Attempt to present" in log:
    sys.exit("a pop-up was refused: " + next(line for line in log.splitlines() if "Attempt to present" in line))
for text in ("Firmware upgrade", "Upgrading 25%", "Upgrading 75%", "Upgrading 100%"):
    if text not in log:
        sys.exit(f"no dump shows {text!r}")
PY

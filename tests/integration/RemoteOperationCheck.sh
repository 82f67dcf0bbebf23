# Sourced by StepsScript.sh after remote-operation.steps (--then): the service granted the demo account the three
# devices of the code the walk accepted (RemoteOperationBefore.sh), the NVR channel's head turned for the drag, and
# neither the code nor a device password the service handed out reached the program's log or its files.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
grants=$(localcloud_control POST remote_operation "{\"action\": \"grants\", \"installer\": \"$account\"}") || exit 1
listed=$(share_request demo /v1/udms/enterprise/remote_operations_list '{}') || exit 1
head_pan=$(localcloud_control GET "device_setting?serial=NBV730000073&channel=1&key=ptz_pan") || exit 1
PYTHONPATH="$share_scripts" python3 - "$grants" "$listed" "$head_pan" "$home/remote-code" "$home/program.log" "$home/Documents" "$home/Library" <<'PY' || exit 1
import json, os, sys
import ProgramTexts
grants, listed, head_pan, code_file, log_file = sys.argv[1:6]
folders = sys.argv[6:]
granted = sorted(g.get("deviceSn", "") for g in json.loads(grants).get("data") or [])
if granted != ["NBV500000005", "NBV550000055", "NBV730000073"]:
    sys.exit(f"the demo account holds grants of {granted}; the code's three devices were expected")
pan = (json.loads(head_pan).get("data") or {}).get("value")
if pan in (None, "", "0", 0):
    sys.exit(f"the NVR channel's head did not turn (pan {pan!r})")
code = open(code_file).read().strip()
devices = (json.loads(listed).get("data") or {}).get("deviceList") or []
secrets = {code} | {d.get("devicePwd", "") for d in devices if len(d.get("devicePwd", "")) >= 4}
if len(secrets) < 2:
    sys.exit("the service listed no device password to look for")
found = ProgramTexts.first_secret(ProgramTexts.program_texts(log_file, folders), secrets)
if found:
    sys.exit(f"{'the code' if found[1] == code else 'a device password'} is in {os.path.basename(found[0])}")
PY

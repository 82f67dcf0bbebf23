# Sourced by StepsScript.sh after certification.steps (--then): the service keeps the walk's company record with
# the six rows as typed (the phone row is the signed-in account) and a licence picture that was put before the
# record was sent and is served back as a JPEG; the review certified it (CertificationMeanwhile.sh), the walk then
# switched the account to contractor mode ("ENGINEER" once), and the profile says so.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
[[ "$(cat "$home/review" 2>/dev/null)" == certified ]] || { echo "the review did not happen: $(cat "$home/review" 2>/dev/null)"; exit 1; }
requests=$(localcloud_control GET requests) || exit 1
PYTHONPATH="$share_scripts" python3 - "$cloud_home/localcloud" "$port" "$requests" <<'PY' || exit 1
import json, sys, types, urllib.request
import ShareService
service_home, port, requests = sys.argv[1:4]
context, base, account, token = ShareService.PUSH.sign_in(
    types.SimpleNamespace(home=service_home, port=int(port), account=None, password_file=None), "CertificationCheck.sh")
def ask(path, body):
    return ShareService.PUSH.post(context, base + path, body, token)
data = ask("/v1/ums/enterprise/get", {"phone": account}).get("data") or {}
expected = {"enterpriseName": "NimbravaInstall75", "contacts": "LinWei", "phone": account, "city": "Hangzhou",
            "enterpriseSite": "No1BinjiangRoad", "korContacts": "Zhang", "status": 1}
for key, value in expected.items():
    if data.get(key) != value:
        sys.exit(f"the record's {key} is {data.get(key)!r}, not {value!r}")
licence = data.get("businessLicenseUrl")
if not isinstance(licence, str) or not licence:
    sys.exit("the record has no licence picture")
body = urllib.request.urlopen(licence, context=context, timeout=20).read()
if not body.startswith(b"\xff\xd8"):
    sys.exit(f"the licence is no JPEG ({len(body)} bytes)")
entries = json.loads(requests).get("data") or []
adds = [i for i, e in enumerate(entries) if e.get("path") == "/v1/ums/enterprise/add"]
if len(adds) != 1:
    sys.exit(f"{len(adds)} submissions reached the service; one was expected")
sent = entries[adds[0]].get("body") or {}
name = sent.get("fileName", "") if isinstance(sent, dict) else ""
puts = [i for i, e in enumerate(entries) if e.get("method") == "PUT" and e.get("path") == "/storage/object"
        and name and (e.get("query") or {}).get("name", "").endswith(name)]
if not puts or puts[0] > adds[0]:
    sys.exit(f"the licence {name!r} was not put before the record was sent")
switches = [e.get("body") for e in entries if e.get("path") == "/v1/ums/engineer/switch"]
if switches != [{"switchType": "ENGINEER"}]:
    sys.exit(f"the switches the service got: {switches}")
if (ask("/v1/ums/get_user_info", {}).get("data") or {}).get("isSwitchEngineer") is not True:
    sys.exit("the profile does not say contractor mode")
PY

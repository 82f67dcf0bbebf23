# Sourced by StepsScript.sh after contractor.steps (--then): the walk switched the account back to user mode once
# ("USER", the profile says user mode); the batch reached both cameras ContractorBefore.sh placed, and each now
# takes the walk's password and no other (an add with a wrong one is refused, with the walk's it binds); and the
# password is in neither the program's log nor its files.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
contractor_password=Batch-pass-75  # what contractor.steps types
for serial in NBV810000081 NBV820000082; do
  grep -q "activation of $serial" "$home/program.log" || { echo "$serial was not activated"; exit 1; }
done
requests=$(localcloud_control GET requests) || exit 1
PYTHONPATH="$share_scripts" python3 - "$cloud_home/localcloud" "$port" "$requests" "$contractor_password" "$home/program.log" \
  "$home/Documents" "$home/Library" <<'PY' || exit 1
import json, sys, types
import ProgramTexts, ShareService
service_home, port, requests, secret, log_file, documents, library = sys.argv[1:8]
context, base, _, token = ShareService.PUSH.sign_in(
    types.SimpleNamespace(home=service_home, port=int(port), account=None, password_file=None), "ContractorCheck.sh")
def ask(path, body):
    return ShareService.PUSH.post(context, base + path, body, token)
switches = [e.get("body") for e in json.loads(requests).get("data") or [] if e.get("path") == "/v1/ums/engineer/switch"]
if switches != [{"switchType": "USER"}]:
    sys.exit(f"the switches the service got: {switches}")
if (ask("/v1/ums/get_user_info", {}).get("data") or {}).get("isSwitchEngineer") is not False:
    sys.exit("the profile still says contractor mode")
# A factory-fresh camera takes any password: a wrong one refused shows it has one, the walk's.
for serial in ("NBV810000081", "NBV820000082"):
    for password, wanted in (("Wrong-pass-75", 3005), (secret, 1000)):
        code = ask("/v1/udms/device/add", {"deviceSn": serial, "accessProtocol": "ROROZEDA2", "deviceUser": "admin",
                                           "devicePassword": password}).get("code")
        if code != wanted:
            which = "the walk's password" if password == secret else "a wrong password"
            sys.exit(f"{serial} answered {code} to an add with {which}; {wanted} was expected")
found = ProgramTexts.first_secret(ProgramTexts.program_texts(log_file, (documents, library)), (secret,))
if found:
    sys.exit(f"the walk's password is in {found[0]}")
PY

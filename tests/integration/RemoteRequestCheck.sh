# Sourced by StepsScript.sh after remote-request.steps (--then): the service keeps one live code of the demo
# account, for "Front door" alone, and no code the program was given stands next to its name in the program's
# log or its files (the request log masks it).
offers=$(localcloud_control POST remote_operation '{"action": "offers"}') || exit 1
python3 - "$offers" "$home/program.log" "$home/Documents" "$home/Library" <<'PY' || exit 1
import json, os, re, sys
offers = json.loads(sys.argv[1]).get("data") or []
serials = [sorted(o.get("serials") or []) for o in offers]
if serials != [["NBV100000001"]]:
    sys.exit(f"the demo account's live codes are for {serials}; one for Front door (NBV100000001) was expected")
if not offers[0].get("expiredTime"):
    sys.exit("the code has no expiry")
shown = re.compile(r'operationCode\W{1,8}\d{6}|remoteCodeField "\d{6}')
paths = [sys.argv[2]]
for folder in sys.argv[3:]:
    for root, _, files in os.walk(folder):
        paths += [os.path.join(root, name) for name in files]
for path in paths:
    try:
        text = open(path, "rb").read().decode("utf-8", "replace")
    except OSError:
        continue
    if shown.search(text):
        sys.exit(f"an operation code is in {os.path.basename(path)}")
PY

# Sourced by StepsScript.sh after mine.steps (--then): the service's profile names the walk's new avatar, whose
# name holds the account in URL-safe Base64 (no "/", "+", "=" nor line break), put as a JPEG at its signed address
# before the profile was changed; Documents/ProjectLOG.zip and RequestManageLOG.zip hold the player's log folder
# and the request log's (the sign-in in it), every entry under the folder's name; and neither the program's log,
# its files nor the archives' entries hold the demo password or a token the program used.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
requests=$(localcloud_control GET requests) || exit 1
PYTHONPATH="$share_scripts" python3 - "$cloud_home/localcloud" "$port" "$requests" "$password" "$home" <<'PY' || exit 1
import base64, json, os, re, sys, types, urllib.parse, urllib.request, zipfile
import ProgramTexts, ShareService
service_home, port, requests, secret, home = sys.argv[1:6]
context, base, account, token = ShareService.PUSH.sign_in(
    types.SimpleNamespace(home=service_home, port=int(port), account=None, password_file=None), "MineCheck.sh")
entries = json.loads(requests).get("data") or []
settings = json.load(open(os.path.join(service_home, "settings.json"), encoding="utf-8"))
ask = urllib.request.Request(f"{base}/v1/whale/api/realm/{settings['realm']}/user/info",
                             headers={"Authorization": "Bearer " + token})
profile = json.loads(urllib.request.urlopen(ask, context=context, timeout=20).read().decode())
icon = (profile.get("data") or {}).get("icon")
if not isinstance(icon, str) or not icon:
    sys.exit(f"the profile names no avatar: {profile}")
stored = urllib.parse.parse_qs(urllib.parse.urlsplit(icon).query).get("name", [""])[0]
encoded = base64.urlsafe_b64encode(account.encode()).decode().rstrip("=")
changes = [(i, e) for i, e in enumerate(entries)
           if e.get("method") == "PUT" and e.get("path", "").endswith("/user/icon")]
if len(changes) != 1:
    sys.exit(f"{len(changes)} avatar changes reached the service; one was expected")
at, change = changes[0]
name = (change.get("body") or {}).get("fileName", "") if isinstance(change.get("body"), dict) else ""
if not re.fullmatch(r"avatar_[0-9]+" + re.escape(encoded) + r"\.png", name):
    sys.exit(f"the avatar's name {name!r} does not hold the account as URL-safe Base64 ({encoded})")
if not stored.endswith(name):
    sys.exit(f"the profile's avatar {stored!r} is not the one sent ({name!r})")
puts = [i for i, e in enumerate(entries) if e.get("method") == "PUT" and e.get("path") == "/storage/object"
        and (e.get("query") or {}).get("name", "").endswith(name)]
if not puts or puts[0] > at:
    sys.exit(f"the avatar {name!r} was not put before the profile was changed")
picture = urllib.request.urlopen(icon, context=context, timeout=20).read()
if not picture.startswith(b"\xff\xd8"):
    sys.exit(f"the avatar is no JPEG ({len(picture)} bytes)")

documents = os.path.join(home, "Documents")
archived = []
# Each exported folder: Documents/<name>.zip, whole, every entry under "<name>/" and a file of the folder, with
# the file the walk needs there: the player's log, and the request log's sign-in (its masking is what is read).
for folder, needed, holding in (("ProjectLOG", "ProjectLOG/QZSPlayerSDK.log", ""),
                                ("RequestManageLOG", "RequestManageLOG/AcoountLOG/", "/user/login")):
    archive = os.path.join(documents, folder + ".zip")
    if not os.path.isfile(archive):
        sys.exit(f"there is no Documents/{folder}.zip")
    with zipfile.ZipFile(archive) as opened:
        broken = opened.testzip()
        if broken:
            sys.exit(f"{folder}.zip's entry {broken} is damaged")
        names = opened.namelist()
        read = [(n, opened.read(n).decode("utf-8", "replace")) for n in names if not n.endswith("/")]
    if not read or any(not n.startswith(folder + "/") for n in names):
        sys.exit(f"{folder}.zip's entries are not all under {folder}/: {names}")
    files = {folder + "/" + os.path.relpath(os.path.join(root, f), os.path.join(documents, folder)).replace(os.sep, "/")
             for root, _, listed in os.walk(os.path.join(documents, folder)) for f in listed}
    if not {n for n, _ in read} <= files:
        sys.exit(f"{folder}.zip holds entries the folder has not: {sorted({n for n, _ in read} - files)}")
    if not any(n.startswith(needed) and holding in text for n, text in read):
        sys.exit(f"{folder}.zip has no {needed} holding {holding!r}: {names}")
    archived += [(f"{folder}.zip's {n}", text) for n, text in read]

# The secrets: the password and every token the service saw the program use or renew with.
secrets = {secret}
for entry in entries:
    headers = {k.lower(): v for k, v in (entry.get("headers") or {}).items()}
    value = headers.get("authorization", "")
    if value.startswith("Bearer ") and len(value) > 12:
        secrets.add(value[7:])
    body = entry.get("body")
    if isinstance(body, dict):
        for key, value in body.items():
            if "token" in key.lower() and isinstance(value, str) and len(value) >= 8:
                secrets.add(value)
if len(secrets) < 2:
    sys.exit("the service saw no token of the program: nothing to look for")
texts = ProgramTexts.program_texts(os.path.join(home, "program.log"), (documents, os.path.join(home, "Library")))
found = ProgramTexts.first_secret(texts + archived, secrets)
if found:
    sys.exit(f"{found[0]} holds {'the password' if found[1] == secret else 'a token'}")
PY

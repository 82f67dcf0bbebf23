# Sourced by StepsScript.sh after alarm-sounds.steps (--then): the camera NBVD0000000D got, through the relay, the
# light alarm switched off, on again and set to high, and keeps it in its motion detection; it got the recording
# "Porch bell" as its alarm sound, ADTS AAC, the very bytes the phone keeps in its 16 kHz folder, and asked now it
# reports that sound; the list opened again ticks its row. The cloud camera NBV300000003 got, over the device
# service's commands, the recording "Gate bell" at its audio output's rate, the bytes the phone keeps in its cloud
# folder, and reports it as its sound.
record=$(localcloud_control GET requests) || exit 1
kept_light=$(localcloud_control GET "device_setting?serial=NBVD0000000D&channel=0&key=cmd:mdetect") || exit 1
kept_sound=$(localcloud_control GET "device_setting?serial=NBVD0000000D&channel=0&key=cmd:alarm_sound") || exit 1
kept_cloud=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:alarm_sound") || exit 1
python3 - "$record" "$kept_light" "$kept_sound" "$kept_cloud" "$home" "$cloud_home/localcloud" "$port" \
  "$(dirname "${BASH_SOURCE[0]}")/../../scripts/push" <<'PY' || exit 1
import base64, glob, hashlib, importlib.machinery, json, os, re, ssl, sys, types, urllib.request

record, kept_light, kept_sound, kept_cloud, home, cloud, port, push_script = sys.argv[1:9]
ca = os.path.join(cloud, "ca.pem")
name = "Porch bell"
rate_indexes = {16000: 8, 8000: 11}


def adts_seconds(data, rate, what):
    """The length in seconds of ADTS AAC mono frames at `rate` filling `data` exactly; exits on anything else."""
    offset, frames = 0, 0
    while offset < len(data):
        header = data[offset:offset + 7]
        if len(header) < 7 or header[0] != 0xFF or header[1] & 0xF6 != 0xF0:
            sys.exit(f"{what} is no ADTS AAC at byte {offset}")
        if (header[2] >> 2) & 0x0F != rate_indexes[rate] or ((header[2] & 1) << 2 | header[3] >> 6) != 1:
            sys.exit(f"{what} is not {rate} Hz mono, the camera's rate")
        length = (header[3] & 3) << 11 | header[4] << 3 | header[5] >> 5
        if length < 7:
            sys.exit(f"an ADTS frame of {length} bytes at byte {offset} of {what}")
        offset += length
        frames += 1
    if offset != len(data):
        sys.exit(f"{what} ends inside a frame")
    return frames * 1024 / rate


def kept_is(kept_text, sound, data, who):
    kept = json.loads(kept_text).get("data", {}).get("value", {})
    if kept.get("file_name") != sound or kept.get("file_bytes") != len(data) or \
            kept.get("file_sha256") != hashlib.sha256(data).hexdigest():
        sys.exit(f"{who} keeps {kept} as its sound, not the recording sent")


def answer_of(reply):
    """The device's answer inside a command's reply (its data, JSON text), None when it holds none."""
    try:
        answer = json.loads(reply.get("data", ""))
    except (TypeError, ValueError):
        return None
    return answer if isinstance(answer, dict) and answer.get("error", {}).get("errorcode") == 0 else None


def commands_to(path, serial_member, serial):
    """(body, command) of each request on `path` carrying a command to the device `serial`, in order."""
    sent = []
    for entry in json.loads(record)["data"]:
        body = entry.get("body")
        if entry.get("path") != path or not isinstance(body, dict) or body.get(serial_member) != serial:
            continue
        try:
            command = json.loads(body.get("data", "{}"))
        except (TypeError, ValueError):
            continue
        if isinstance(command, dict):
            sent.append((body, command))
    return sent


relayed = commands_to("/relay", "sn", "NBVD0000000D")
methods = [command.get("method") for _, command in relayed]

# The light: off, on again, then high, each a motion detection set; the camera keeps the last.
lights = [command.get("param", {}).get("md", {}).get("WhiteLight") for _, command in relayed
          if command.get("method") == "mdetect_set_param"]
wanted = [{"bEnable": False, "Strength": 50}, {"bEnable": True, "Strength": 50}, {"bEnable": True, "Strength": 100}]
if lights[-3:] != wanted:
    sys.exit(f"the light alarm's sets were {lights}, not {wanted}")
light = json.loads(kept_light).get("data", {}).get("value", {}).get("WhiteLight")
if not isinstance(light, dict) or light.get("bEnable") is not True or light.get("Strength") != 100:
    sys.exit(f"the camera's motion detection keeps the light as {light}, not on at 100")

# The sound: one set, named as typed, of ADTS AAC frames, the phone's saved recording byte for byte.
sets = [command.get("param", {}) for _, command in relayed if command.get("method") == "alarm_sound_set"]
if len(sets) != 1:
    sys.exit(f"the camera got {len(sets)} alarm sound sets; it got {methods}")
sent = sets[0]
if sent.get("file_name") != name or sent.get("file_type") != "aac" or sent.get("channelid") != 0:
    sys.exit(f"the set named {sent.get('file_name')!r} of type {sent.get('file_type')!r} on channel {sent.get('channelid')}")
data = base64.b64decode(sent.get("file_data", ""), validate=True)
# The press was held 4 s.
seconds = adts_seconds(data, 16000, "the sound sent")
if not 3 <= seconds <= 5:
    sys.exit(f"the sound sent lasts {seconds:.2f} s in {len(data)} bytes, not a 4 s recording")
saved = os.path.join(home, "Documents", "NimbravaAlarmRecord16K", name + ".aac")
if not os.path.isfile(saved) or open(saved, "rb").read() != data:
    sys.exit(f"the sound sent is not the recording the phone keeps at {saved}")
kept_is(kept_sound, name, data, "the camera")

# The camera reports the sound: the list asked again after the set, and the camera answers the same now.
if "alarm_sound_get" not in methods[methods.index("alarm_sound_set"):]:
    sys.exit(f"the list never read the camera's sound again after the set; it sent {methods}")
body = dict(relayed[-1][0])
body["data"] = json.dumps({"method": "alarm_sound_get", "param": {"channelid": 0, "bGetData": False}})
request = urllib.request.Request(f"https://localhost:{port}/relay", json.dumps(body).encode(),
                                 {"Content-Type": "application/json"}, method="POST")
reply = json.loads(urllib.request.urlopen(request, context=ssl.create_default_context(cafile=ca), timeout=20).read())
answer = answer_of(reply)
if not answer or answer.get("result") != {"file_name": name, "file_type": "aac"}:
    sys.exit(f"asked for its sound, the camera answers {reply}")

# The cloud camera: one set over the device service's commands, named as typed, of ADTS AAC at the rate its audio
# output reports, the phone's saved recording byte for byte; asked now, it reports that sound.
cloud_name = "Gate bell"
cloud_sets = [command.get("param", {}) for _, command in commands_to("/v1/udms/trans_cmd", "deviceSn", "NBV300000003")
              if command.get("method") == "alarm_sound_set"]
if len(cloud_sets) != 1:
    sys.exit(f"the cloud camera got {len(cloud_sets)} alarm sound sets")
sent = cloud_sets[0]
if sent.get("file_name") != cloud_name or sent.get("file_type") != "aac" or sent.get("channelid") != 0:
    sys.exit(f"the cloud set named {sent.get('file_name')!r} of type {sent.get('file_type')!r} on channel {sent.get('channelid')}")
push = importlib.machinery.SourceFileLoader("scripts_push", push_script).load_module()
context, base, _, token = push.sign_in(types.SimpleNamespace(home=cloud, port=int(port), account=None, password_file=None),
                                       "AlarmSoundsCheck")


def ask_cloud(method, param):
    body = {"deviceSn": "NBV300000003", "channelId": "0", "data": json.dumps({"method": method, "param": param})}
    reply = push.post(context, base + "/v1/udms/trans_cmd", body, token)
    answer = answer_of(reply)
    if not answer:
        sys.exit(f"asked {method}, the cloud camera answers {reply}")
    return answer.get("result")


rate = (ask_cloud("ao_get_param", {"channelid": 0}) or {}).get("sampleRate")
if rate not in rate_indexes:
    sys.exit(f"the cloud camera's audio output reports the rate {rate}")
data = base64.b64decode(sent.get("file_data", ""), validate=True)
# The press was held 3 s; the recording starts once the press is recognised.
seconds = adts_seconds(data, rate, "the cloud sound sent")
if not 2 <= seconds <= 3.5:
    sys.exit(f"the cloud sound sent lasts {seconds:.2f} s in {len(data)} bytes, not a 3 s press's recording")
folders = glob.glob(os.path.join(home, "Documents", "*_NimbravaAlarmRecord" + ("" if rate == 8000 else "16k")))
saved = os.path.join(folders[0], cloud_name + ".aac") if len(folders) == 1 else f"one of {folders}"
if not os.path.isfile(saved) or open(saved, "rb").read() != data:
    sys.exit(f"the cloud sound sent is not the recording the phone keeps at {saved}")
kept_is(kept_cloud, cloud_name, data, "the cloud camera")
reported = ask_cloud("alarm_sound_get", {"channelid": 0, "bGetData": False})
if reported != {"file_name": cloud_name, "file_type": "aac"}:
    sys.exit(f"asked for its sound, the cloud camera reports {reported}")

# The dumps: the light page's rows, the recorder's naming dialog; in the last, the tick on the recording's row.
log = open(os.path.join(home, "program.log"), encoding="utf-8", errors="replace").read()
for text in ("Light strength", "Medium", "High", "Lights far", "Hold to record", "Name the recording", "Saved",
             "Name the alarm sound", "Setting saved"):
    if f'"{text}"' not in log:
        sys.exit(f"no dump shows {text!r}")
ticks = [float(y) for y in re.findall(r'^UIImageView \([-\d.]+, ([-\d.]+), [-\d.]+ x [-\d.]+\) #alarmSoundTick', log, re.M)]
rows = [float(y) for y in re.findall(r'^UILabel \([-\d.]+, ([-\d.]+), [-\d.]+ x [-\d.]+\) "' + name + '"$', log, re.M)]
if not ticks or not rows or not 0 <= ticks[-1] - rows[-1] < 30:
    sys.exit(f"the list opened again does not tick {name!r} (ticks at {ticks}, its rows at {rows})")
PY

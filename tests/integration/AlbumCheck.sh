# Sourced by StepsScript.sh after album.steps (--then): the album on the disk. Of the two snapshots one picture is
# left in a day folder of SASS_Capture (the other was deleted in the pager), a PNG whatever its ".bmp" name; the
# recording is an ".mp4" in a day folder of SASS_Video; both below the same user's folder of Documents, and the
# player's page was shown in landscape and locked.
log="$home/program.log"
python3 - "$home" <<'PY' || return 1
import os, re, sys
home = sys.argv[1]
found = {"SASS_Capture": [], "SASS_Video": []}
for root, dirs, files in os.walk(home):
    parts = root.split(os.sep)
    # .../Documents/<user>/<kind>/<day>/<file>
    if len(parts) >= 4 and parts[-4] == "Documents" and parts[-2] in found:
        found[parts[-2]] += [(parts[-3], parts[-1], os.path.join(root, f)) for f in files]
pictures, videos = found["SASS_Capture"], found["SASS_Video"]
if len(pictures) != 1:
    sys.exit(f"not one snapshot left after the deletion: {pictures}")
user, day, path = pictures[0]
if not re.fullmatch(r"\d{4}-?\d{2}-?\d{2}", day):
    sys.exit(f"the snapshot's folder is no day: {path}")
with open(path, "rb") as f:
    if f.read(8) != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"the snapshot is no PNG: {path}")
mp4 = [v for v in videos if v[2].endswith(".mp4")]
if len(mp4) != 1:
    sys.exit(f"not one recording in the album: {videos}")
if mp4[0][0] != user:
    sys.exit(f"the recording is in another user's folder: {mp4[0][2]} beside {path}")
if os.path.getsize(mp4[0][2]) < 1000:
    sys.exit(f"the recording is nearly empty: {mp4[0][2]}")
PY
if ! grep -q '#playerSlider' "$log"; then echo "the player's page was not listed:"; tail -40 "$log"; return 1; fi
# The landscape layout (its lock button shows only there) was listed.
if ! grep -q '#playerLock' "$log"; then echo "the player was never in landscape"; return 1; fi

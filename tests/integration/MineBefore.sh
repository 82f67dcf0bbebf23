# Sourced by StepsScript.sh before mine.steps (--before): the folder the program seeds its photo library from
# (Mine.cmake hands it over) gets the new avatar, a drawn 120 x 120 PNG: a green disc on white.
mkdir -p "$home/photos" || exit 1
python3 - "$home/photos/avatar.png" <<'PY' || { echo "the avatar was not drawn"; exit 1; }
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
size = 120
rows = b"".join(b"\x00" + b"".join(bytes((30, 160, 90) if (x - 60) ** 2 + (y - 60) ** 2 < 45 ** 2 else (255, 255, 255))
                                   for x in range(size)) for y in range(size))
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
# The request log is on from the first start (as the developer page's "AccountLOG" switch leaves it), so the
# sign-in itself is in the log the walk exports: MineCheck.sh reads it for the password and the tokens.
mkdir -p "$home/Library/Preferences" || exit 1
[[ -e "$home/Library/Preferences/preferences.json" ]] || echo '{"accountCenterLOG": true}' >"$home/Library/Preferences/preferences.json" || exit 1

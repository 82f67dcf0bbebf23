# Sourced by StepsScript.sh before feedback.steps (--before): the folder the program seeds its photo library
# from (Feedback.cmake hands it over) gets two pictures, drawn here: a blue and an orange 64 x 48 PNG.
mkdir -p "$home/photos" || exit 1
python3 - "$home/photos" <<'PY' || { echo "the pictures were not drawn"; exit 1; }
import os, struct, sys, zlib
def png(path, colour, width=64, height=48):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(colour) * width
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))
png(os.path.join(sys.argv[1], "night-1.png"), (40, 90, 200))
png(os.path.join(sys.argv[1], "night-2.png"), (230, 130, 40))
PY

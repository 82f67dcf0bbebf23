# Sourced by StepsScript.sh before certification.steps (--before): the folder the program seeds its photo library
# from (Contractor.cmake hands it over) gets the licence, a drawn 96 x 64 PNG; and the service holds the walk's
# submission until CertificationMeanwhile.sh has made the service's review wait for it (so the review lands
# between the submission and the row opened again, whatever runs first).
mkdir -p "$home/photos" || exit 1
python3 - "$home/photos/licence.png" <<'PY' || { echo "the licence was not drawn"; exit 1; }
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
width, height = 96, 64
# A pale card with a red seal in its lower right corner.
rows = b"".join(b"\x00" + b"".join(bytes((200, 40, 40) if x > 64 and y > 36 else (236, 230, 214)) for x in range(width))
                for y in range(height))
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
localcloud_control POST hold '{"path": "/v1/ums/enterprise/add"}' >/dev/null || { echo "the submission was not held"; exit 1; }

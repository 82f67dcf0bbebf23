# Sourced by StepsScript.sh after home-small-cards.steps (--then): both taps on small cards opened live view, the
# camera's (titled with its name) and the recorder's channel (titled with the channel's name over its page
# number, the four channels and the page after them that adds channels).
python3 - "$home/program.log" <<'PY' || exit 1
import re, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
opened = log.count("#liveSnapshot")
if opened < 2:
    sys.exit(f"live view opened {opened} times of two")
for title, page in (("Garden camera", "1/2"), ("Channel 1", "1/5")):
    if not re.search(r'UILabel \(88, 20, 200 x 22\) "%s"\nUILabel \(88, 42, 200 x 22\) "%s"' % (re.escape(title), page), log):
        sys.exit(f"no live title {title!r} over {page!r}")
PY

# Sourced by StepsScript.sh after cloud-web.steps (--then): the universal link opened the web page, which asked
# the service for the web application once at least, each time with a time query of whole seconds, and the
# page's dump shows it.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, re, sys
loads = [e for e in json.loads(sys.argv[1])["data"] if e.get("path") == "/cloudH5/index.html"]
if not loads:
    sys.exit("the service never served the cloud-storage web application")
for entry in loads:
    query = entry.get("query")
    text = query if isinstance(query, str) else "&".join(f"{k}={v}" for k, v in (query or {}).items())
    if entry.get("method") != "GET" or not re.fullmatch(r"t=\d{9,}", text):
        sys.exit(f"the web application was asked without its time query: {entry.get('method')} {text!r}")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
if "NimbravaPro cloud storage" not in log:
    sys.exit("no dump shows the web application's page")
PY

# Sourced in the background by StepsScript.sh while certification.steps runs (--meanwhile): the service's review.
# Once the walk's submission arrives (CertificationBefore.sh holds it), the record's reads are held, the submission
# let through; the first read after it (the row opened again, which comes only after the submission's answer)
# waits until the record is certified (status 1, "enterpriseStatus" of the account state), then goes on.
# Writes "certified" to $home/review once done, for CertificationCheck.sh.
python3 - "$cloud_home" "$port" >"$home/review" 2>&1 <<'PY'
import json, ssl, sys, time, urllib.request
home, port = sys.argv[1:3]
context = ssl.create_default_context(cafile=f"{home}/localcloud/ca.pem")
def control(method, path, body=None):
    request = urllib.request.Request(f"https://localhost:{port}/__control/{path}",
                                     None if body is None else json.dumps(body).encode(),
                                     {"Content-Type": "application/json"}, method=method)
    return json.loads(urllib.request.urlopen(request, context=context, timeout=20).read().decode())
def paths():
    return [entry.get("path", "") for entry in control("GET", "requests").get("data") or []]
def wait_until(seen, what):
    for _ in range(1200):
        if seen(paths()):
            return
        time.sleep(0.1)
    sys.exit(f"no {what} came")
ADD, GET = "/v1/ums/enterprise/add", "/v1/ums/enterprise/get"
wait_until(lambda heard: ADD in heard, "submission")
control("POST", "hold", {"path": GET})
control("POST", "release", {"path": ADD})
def read_after_add(heard):
    last_add = len(heard) - 1 - heard[::-1].index(ADD)
    return GET in heard[last_add + 1:]
wait_until(read_after_add, "read of the record after the submission")
if control("POST", "account_state", {"enterpriseStatus": 1}).get("code") != 1000:
    sys.exit("the record was not certified")
control("POST", "release", {"path": GET})
print("certified")
PY

# Sourced by StepsScript.sh after cloud-buy.steps (--then), with the service still running: the purchase named the
# third package on sale for the garden camera's channel 0 at its own price, scripts/pay paid that order (the
# newest, now "PAID" with its time of payment), and the channel got the package waiting. The orders are read at
# the service as the demo account (scripts/push's sign-in).
requests=$(localcloud_control GET requests) || return 1
python3 - "$requests" "$cloud_home/localcloud" "$port" "$(dirname "${BASH_SOURCE[0]}")/../../scripts/push" \
  "${expect_status:-PAID}" <<'PY' || return 1
import importlib.machinery, json, sys, types
requests, cloud, port, push_script, expected = sys.argv[1:6]
requests = json.loads(requests)
requests = requests.get("data", requests) if isinstance(requests, dict) else requests
bought = [r["body"] for r in requests if r["path"] == "/v1/udms/cloud_storage_package/purchase"]
if len(bought) != 1:
    sys.exit(f"not one purchase: {bought}")
push = importlib.machinery.SourceFileLoader("scripts_push", push_script).load_module()
context, base, _, token = push.sign_in(types.SimpleNamespace(home=cloud, port=int(port), account=None, password_file=None),
                                       "CloudBuyCheck")
goods = push.post(context, base + "/v1/ums/cloudstorage/list", {}, token)["data"]
third = goods[2]
body = bought[0]
if (str(body.get("deviceSn")), str(body.get("channelId")), int(body.get("tenantStorageId", 0)), int(body.get("amount", -1))) != \
        ("NBV300000003", "0", int(third["id"]), int(third["price"])):
    sys.exit(f"the purchase did not name the third package {third['id']} at {third['price']}: {body}")
orders = push.post(context, base + "/v1/udms/cloud_storage_package/order/list", {"pageSize": 100}, token)["data"]["items"]
newest = orders[0]
if newest["orderStatus"] != expected or newest["amount"] != third["price"] or newest["deviceSn"] != "NBV300000003":
    sys.exit(f"the newest order is not the {expected} purchase: {newest}")
if (newest["updateTime"] == "") == (expected == "PAID"):
    sys.exit(f"the order's update time does not fit {expected}: {newest}")
# The channel's packages in effect (0) and waiting (1), as the cloud-storage page asks for them.
listed = push.post(context, base + "/v1/udms/cloud_storage_package/list",
                   {"deviceSn": "NBV300000003", "channelId": "0", "status": [0, 1]}, token)
packages = (listed.get("data") or {}).get("items")
if not isinstance(packages, list):
    sys.exit(f"no package list for the channel: {listed}")
waiting = [p for p in packages if p.get("storageName") == third["storageName"]]
if expected == "PAID" and not waiting:
    sys.exit(f"the channel got no waiting {third['storageName']!r}: {[p.get('storageName') for p in packages]}")
if expected != "PAID" and waiting:
    sys.exit(f"an unpaid order gave the channel {third['storageName']!r}")
PY
if ! grep -q 'scripts/pay: order' "$home/pay.log"; then echo "scripts/pay did not run: $(cat "$home/pay.log")"; return 1; fi

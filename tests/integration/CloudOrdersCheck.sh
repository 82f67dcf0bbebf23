# Sourced by StepsScript.sh after cloud-orders.steps (--then), with the service still running: the purchase as
# CloudBuyCheck.sh reads it, the order left waiting (the payment was cancelled: nothing paid, no package), the order
# list loaded, and the dumps showed the result page, the list's waiting card and the detail counting down.
expect_status=WAIT_PAY
source "$(dirname "${BASH_SOURCE[0]}")/CloudBuyCheck.sh" || return 1
python3 - "$requests" "$home/program.log" <<'PY' || return 1
import json, sys
requests = json.loads(sys.argv[1])
requests = requests.get("data", requests) if isinstance(requests, dict) else requests
paths = [r["path"] for r in requests]
if "/v1/udms/cloud_storage_package/order/list" not in paths:
    sys.exit("the order list was never asked for")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
for text in ("View orders", "Pay again", "My orders", "Awaiting payment", "Order details", "Order number", "Auto-cancel in"):
    if text not in log:
        sys.exit(f"no dump shows {text!r}")
PY

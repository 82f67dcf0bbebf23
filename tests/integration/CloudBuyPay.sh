# Sourced in the background by StepsScript.sh while the program runs (cloud-buy.steps, cloud-orders.steps): the
# payment app's part. Once the steps' dump shows the purchase page's "Opening the payment…" (the text comes just
# before the payment starts, so the payment then waits), scripts/pay pays the newest waiting order at the service
# with ${pay_status:-9000} (any other status pays nothing) and hands the program the return URL through
# --open-url, which reaches the program running on this home.
for _ in $(seq 1200); do
  grep -q 'Opening the payment' "$home/program.log" 2>/dev/null && break
  sleep 0.1
done
NIMBRAVA_HOME="$home" timeout 60 python3 "$(dirname "${BASH_SOURCE[0]}")/../../scripts/pay" --home "$cloud_home/localcloud" \
  --port "$port" --program "$program" --status "${pay_status:-9000}" >"$home/pay.log" 2>&1

# Sourced in the background by StepsScript.sh while the program runs (cloud-orders.steps): the payment app's part
# as CloudBuyPay.sh has it, with the user cancelling the payment (6001): nothing is paid.
pay_status=6001
source "$(dirname "${BASH_SOURCE[0]}")/CloudBuyPay.sh"

# Sourced by StepsScript.sh before share-by-phone.steps, share-by-qr.steps and my-shares.steps (--before): the
# accounts beside the demo account (ShareSupport.sh), the friend with the phone the phone walk types.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
share_accounts || { echo "the sharing accounts were not made"; exit 1; }

# Sourced by StepsScript.sh before remote-operation.steps (--before): the demo account is put in contractor mode
# on the service, and the service's second account (the owner of a first-generation NVR and cameras of every
# generation) asks for a one-time remote-operation code for its NVR, its second-generation and its cloud camera.
# The code reaches the walk in NIMBRAVA_REMOTE_CODE (type-env), kept out of the steps file and the command line.
localcloud_control POST account_state '{"isSwitchEngineer": true}' >/dev/null || { echo "contractor mode was not set"; exit 1; }
remote_owner=owner@nimbrava.local
remote_serials='["NBV730000073", "NBV500000005", "NBV550000055"]'
offer=$(localcloud_control POST remote_operation \
  "{\"action\": \"offer\", \"account\": \"$remote_owner\", \"serials\": $remote_serials}") || { echo "no code was offered"; exit 1; }
NIMBRAVA_REMOTE_CODE=$(python3 -c 'import json, sys
data = json.loads(sys.argv[1]).get("data") or {}
print(data.get("operationCode", "") if isinstance(data, dict) else "")' "$offer")
[[ ${#NIMBRAVA_REMOTE_CODE} -eq 6 ]] || { echo "the offer gave no six-digit code"; exit 1; }
export NIMBRAVA_REMOTE_CODE
# Kept for the check (a file of the walk's home only): the code must not reach any log.
(umask 077; printf '%s\n' "$NIMBRAVA_REMOTE_CODE" >"$home/remote-code")

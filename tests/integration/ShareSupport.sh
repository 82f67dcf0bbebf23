# What the sharing walks' Before and Check scripts share (sourced by them, bash, with StepsScript.sh's variables):
# the accounts beside the demo account, their phones, and one device-service request as one of them.
# share_friend: the account the demo account shares with by phone and by QR code.
# share_owner: another account with a camera of its own ($share_camera, "Barn camera") that it shares with the
#   demo account (by a code the demo account scans, or by the demo account's phone).
share_friend=sharefriend@example.test share_friend_phone=13912345678
share_owner=shareowner@example.test share_owner_phone=13712345678
share_demo_phone=13800000000  # StepsScript.sh gives the demo account this phone
share_camera=SHRBARN001 share_demo_camera=NBV300000003
share_scripts=$(dirname "${BASH_SOURCE[0]}")

# share_accounts: both accounts made with a fresh password each (kept in files of the walk's home only) and phones.
share_accounts() {
  local who name phone file
  for who in friend owner; do
    name=share_$who phone=share_${who}_phone file="$home/share-$who-password"
    (umask 077; python3 -c 'import secrets; print("Sh-" + secrets.token_urlsafe(12))' >"$file") || return 1
    localcloud_control POST account "{\"account\": \"${!name}\", \"password\": \"$(head -n 1 "$file")\"}" >/dev/null || return 1
    localcloud_control POST account_state "{\"account\": \"${!name}\", \"phone\": \"${!phone}\"}" >/dev/null || return 1
  done
  localcloud_control POST device "{\"serial\": \"$share_camera\", \"password\": \"barn-pass-1\", \"name\": \"Barn camera\",
    \"deviceType\": \"IPC\", \"accessProtocol\": \"PUBLICCLOUD\", \"channels\": 1, \"online\": true,
    \"account\": \"$share_owner\"}" >/dev/null
}

# share_request WHO PATH [BODY]: the reply of the request (JSON) as WHO: demo, friend or owner.
share_request() {
  local who=$1 account=()
  shift
  if [[ $who != demo ]]; then
    local name=share_$who
    account=(--account "${!name}" --password-file "$home/share-$who-password")
  fi
  python3 "$share_scripts/ShareService.py" --home "$cloud_home/localcloud" --port "$port" "${account[@]}" "$@"
}

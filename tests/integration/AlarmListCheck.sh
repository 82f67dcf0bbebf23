# Sourced by StepsScript.sh with the service still running: the list fetched an encrypted picture object, and an
# alarm raised now is stored and listed (scripts/alarm's road) for the account.
requests=$(localcloud_control GET requests) || return 1
if ! grep -q '/alarmobjects/' <<<"$requests"; then
  echo "no encrypted picture was fetched"; return 1
fi
raised=$(localcloud_control POST raise_alarm '{"deviceSn": "NBV300000003", "channelId": 0, "alarmCategory": "MOTION_DETECTION", "picture": "encrypted"}') || return 1
if ! grep -q '"alarmUuid"' <<<"$raised"; then
  echo "no alarm was raised: $raised"; return 1
fi

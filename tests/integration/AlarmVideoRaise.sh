# Sourced by StepsScript.sh before the program starts: two motion alarms of the garden camera, so that its card's
# alarm page has today's clips to play (the device records each from 5 s before it, the cloud keeps a copy).
for _ in 1 2; do
  raised=$(localcloud_control POST raise_alarm '{"deviceSn": "NBV300000003", "channelId": 0, "alarmCategory": "MOTION_DETECTION", "duration": 20}') || return 1
  if ! grep -q '"alarmUuid"' <<<"$raised"; then echo "no alarm was raised: $raised"; return 1; fi
  sleep 1
done

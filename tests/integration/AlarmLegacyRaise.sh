# Sourced by StepsScript.sh before the program starts: a motion alarm of the front door camera (first
# generation), its picture and clip on the camera's card, for its alarm list to show.
raised=$(localcloud_control POST raise_alarm '{"deviceSn": "NBV100000001", "channelId": 0, "alarmCategory": "MOTION_DETECTION", "duration": 20}') || return 1
if ! grep -q '"alarmUuid"' <<<"$raised"; then echo "no alarm was raised: $raised"; return 1; fi

# Sourced by StepsScript.sh before the program starts (first-playback.steps): "Front door"'s card holds three
# short files yesterday (01:00, 02:00 and 03:00, 60 s each), so a download ends in
# seconds.
midnight=$(date -d "yesterday 00:00" +%s)
localcloud_control POST device_recordings "{\"serial\": \"NBV100000001\", \"channel\": 0, \"action\": \"remove\",
  \"start\": $midnight, \"end\": $((midnight + 86400)), \"type\": \"normal\"}" >/dev/null || return 1
for hour in 1 2 3; do
  type=$([[ $hour == 2 ]] && echo motion || echo normal)
  start=$((midnight + hour * 3600))
  localcloud_control POST device_recordings "{\"serial\": \"NBV100000001\", \"channel\": 0, \"action\": \"add\",
    \"start\": $start, \"end\": $((start + 60)), \"type\": \"$type\"}" >/dev/null || return 1
done

# Sourced in the background by StepsScript.sh while the program runs (alarm-legacy.steps): once the phone has
# uploaded its push token and the home page shows, a motion alarm of the hall camera (second generation)
# is raised (the home page's dump tells it shows); the service pushes "qmv_device_alarm_message" and the phone shows its banner.
for _ in $(seq 600); do
  grep -q '^UILabel (' "$home/program.log" 2>/dev/null &&
    localcloud_control GET requests 2>/dev/null | grep -q '/v1/ums/upload_userInfo' && break
  sleep 0.25
done
sleep 2
localcloud_control POST raise_alarm '{"deviceSn": "NBVD0000000D", "channelId": 0, "alarmCategory": "MOTION_DETECTION",
  "duration": 20}' >"$home/raised.json"

# Sourced in the background by StepsScript.sh while the program runs (alarm-filter.steps): once the phone has
# uploaded its push token and the steps have shown the home page, a device alarm of "Garden camera" is raised;
# the service pushes it to the phone, which shows its banner.
for _ in $(seq 600); do
  grep -q '^UILabel (' "$home/program.log" 2>/dev/null &&
    localcloud_control GET requests 2>/dev/null | grep -q '/v1/ums/upload_userInfo' && break
  sleep 0.25
done
localcloud_control POST raise_alarm '{"deviceSn": "NBV300000003", "channelId": 0, "alarmCategory": "DEVICE_ALARM",
  "picture": "none"}' >"$home/raised.json"

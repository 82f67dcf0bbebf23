# Sourced by StepsScript.sh with the service still running: both clips were asked from the cloud and each address
# the service minted was played.
requests=$(localcloud_control GET requests) || return 1
clips=$(grep -o '/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid' <<<"$requests" | wc -l)
if [[ $clips -lt 2 ]]; then echo "the cloud was asked for $clips clips"; return 1; fi
played=$(grep -o '/cloudrecord/play' <<<"$requests" | wc -l)
if [[ $played -lt 2 ]]; then echo "$played cloud addresses were played"; return 1; fi

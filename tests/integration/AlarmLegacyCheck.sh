# Sourced by StepsScript.sh with the service still running: both clip pages asked for the device's connect info,
# the list was asked for the front door camera's channel, and the front door camera's clip landed in the album.
requests=$(localcloud_control GET requests) || return 1
connects=$(grep -o '/v1/udms/device/media/get_qmv_realtime_url' <<<"$requests" | wc -l)
if [[ $connects -lt 2 ]]; then echo "the connect info was asked $connects times"; return 1; fi
if ! grep -q '"NBV100000001"' <<<"$requests"; then echo "nothing was asked about the front door camera"; return 1; fi
clips=$(find "$home" -path '*SASS_Video*' -name 'NBV100000001_*_0.mp4' | wc -l)
if [[ $clips -lt 1 ]]; then echo "the front door camera's clip is not in the album:"; find "$home" -name '*.mp4' | head; return 1; fi

#!/usr/bin/env bash
# The PTZ page as a person reaches it (scripts/steps/ptz-page.steps), walked headless by StepsScript.sh: the demo
# cloud camera "Garden camera" (NBV300000003, its commands through "/v1/udms/send_ptz_cmd"), or with
# --second-generation a camera "Yard camera" added to the demo account through the control call "device" and
# walked the same road over the relay. The steps' pictures go to OUTPUT without ".png", plus "-pictures/";
# PtzPageCheck.sh then checks the page's picture and what the simulated head was asked.
# Usage: PtzPageSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT [--second-generation]
set -uo pipefail
program=$1 localcloud=$2 checker=$3 steps=$4 home=$5 output=$6
here=$(cd "$(dirname "$0")" && pwd)
export PTZ_PAGE_SERIAL=NBV300000003 PTZ_PAGE_ROAD=cloud PTZ_PAGE_CHECKER=$checker
added=()
pictures="${output%.png}-pictures"
rm -rf "$pictures" && mkdir -p "$pictures" || exit 1
if [[ "${7:-}" == --second-generation ]]; then
  export PTZ_PAGE_SERIAL=PTZCAM2GEN PTZ_PAGE_ROAD=relay
  added=(--device '{"serial": "PTZCAM2GEN", "password": "porch-pass-22", "name": "Yard camera", "deviceType": "IPC",
    "accessProtocol": "ROROZEDA2", "user": "admin", "channels": 1, "online": true}')
  # The same road to the other camera.
  sed 's/Garden camera/Yard camera/g' "$steps" >"$pictures/ptz-page.steps" || exit 1
  steps="$pictures/ptz-page.steps"
fi
export PTZ_PAGE_PICTURES=$pictures
cd "$pictures" || exit 1
bash "$here/StepsScript.sh" "$program" "$localcloud" "$checker" "$steps" "$home" "$output" --then "$here/PtzPageCheck.sh" \
  "${added[@]}"

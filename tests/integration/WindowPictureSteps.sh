#!/usr/bin/env bash
# The desktop window shows what the headless picture shows: the program in its window on SDL's dummy video driver
# (no display needed), signed in on a local cloud service, walks STEPS, whose `picture` steps write what the window
# shows and the headless picture of the same moment into OUTPUT_DIR; CHECKER compares each pair. With --then FILE,
# FILE (bash) is sourced afterwards, with the service still running, to check what the steps did there.
# Usage: WindowPictureSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT_DIR [--then FILE]
set -uo pipefail
program=$1 localcloud=$2 checker=$3 steps=$4 home=$5 output=$6
then=""
if [[ "${7:-}" == --then ]]; then then=$8; fi
rm -rf "$home" "$output" && mkdir -p "$home" "$output" && chmod 700 "$home"
source "$(dirname "$0")/LocalCloudRun.sh"
localcloud_start "$home" "$localcloud"
localcloud_control POST account_state '{"phone": "13800000000"}' >/dev/null || exit 1  # no phone-binding prompt after the sign-in
localcloud_demo
# At one pixel a point the window takes the picture's size on the driver's 1024 x 768 desktop.
(cd "$output" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy NIMBRAVA_HOME="$home" \
  NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" \
  timeout 150 "$program" --size 375x667 --scale 1 --steps "$steps" >"$home/program.log" 2>&1)
status=$?
if [[ $status -ne 0 ]]; then echo "the program exited with $status: $(grep -v QZSPlayerSDK "$home/program.log")"; exit 1; fi
if grep -q -- "--steps," "$home/program.log"; then echo "the steps failed: $(grep -- "--steps," "$home/program.log")"; exit 1; fi
failed=0
for picture in $(sed -n 's/^picture \(.*\)\.png$/\1/p' "$steps"); do
  if [[ ! -f "$output/$picture.png" ]]; then echo "no $picture.png: $(grep -v QZSPlayerSDK "$home/program.log")"; exit 1; fi
  if ! "$checker" --same "$output/$picture-headless.png" "$output/$picture.png"; then
    echo "the window's $picture.png is not the headless picture"
    failed=1
  fi
done
if [[ -n "$then" ]]; then source "$then" || exit 1; fi
exit $failed

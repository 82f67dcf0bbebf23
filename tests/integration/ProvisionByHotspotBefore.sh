# Sourced by StepsScript.sh before provision-by-hotspot.steps (--before): a factory-fresh camera in set-up mode,
# offline and on no network, whose hotspot the program is on (--wifi-name ZUD-A-HSSETUP001).
localcloud_control POST world_device '{"serial": "HSSETUP001", "name": "Porch camera", "accessProtocol": "ROROZEDA2",
  "deviceType": "IPC", "state": "OFFLINE", "activated": false}' >/dev/null || exit 1

# Sourced by StepsScript.sh before activate-from-live.steps (--before): a camera of the demo account reset to its
# factory state (no password, so its live view meets 1014), on the network "Home" where the LAN search finds it.
localcloud_control POST device '{"serial": "HSRESET001", "password": "before-reset-1", "name": "Reset camera",
  "deviceType": "IPC", "accessProtocol": "ROROZEDA2", "user": "admin", "channels": 1, "online": true,
  "factoryFresh": true}' >/dev/null || exit 1
localcloud_control POST world_device '{"serial": "HSRESET001", "name": "Reset camera", "accessProtocol": "ROROZEDA2",
  "deviceType": "IPC", "state": "ONLINE", "ip": "192.168.1.41", "wifi": "Home", "activated": false}' >/dev/null || exit 1

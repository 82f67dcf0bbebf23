# Sourced by StepsScript.sh before add-by-qr.steps (--before): the cloud camera whose label the steps hold up to
# the camera, a device of the local cloud's world with that label's code and "ct".
localcloud_control POST world_device '{"serial": "NBVE0000000E", "accessProtocol": "PUBLICCLOUD", "deviceType": "IPC",
  "channels": 1, "state": "ONLINE", "verificationCode": "QRLABEL7", "password": "shed-own-pass-1", "activated": true,
  "ct": 7, "name": "Shed camera", "ip": "192.168.1.77", "wifi": "Home"}' >/dev/null || exit 1

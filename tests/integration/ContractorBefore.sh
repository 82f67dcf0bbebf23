# Sourced by StepsScript.sh before contractor.steps (--before): the demo account's company is certified (status 1)
# and the account was left in contractor mode, both on the service; two more factory-fresh second-generation
# cameras join the one already on the local cloud's network "Home" (NBV800000008), for one batch to activate.
localcloud_control POST account_state '{"isSwitchEngineer": true, "enterpriseStatus": 1}' >/dev/null ||
  { echo "the account was not certified nor switched"; exit 1; }
contractor_cameras=(NBV810000081 NBV820000082)
for index in 0 1; do
  localcloud_control POST world_device "{\"serial\": \"${contractor_cameras[$index]}\", \"name\": \"Batch camera $((index + 1))\",
    \"accessProtocol\": \"ROROZEDA2\", \"deviceType\": \"IPC\", \"state\": \"ONLINE\", \"ip\": \"192.168.1.5$((index + 1))\",
    \"wifi\": \"Home\", \"activated\": false}" >/dev/null || { echo "the cameras were not placed"; exit 1; }
done

# The installer's remote operation, headless (included from CMakeLists.txt after its loop that gives the walks
# their cost and their "walk" slot). RemoteOperationBefore.sh puts the demo account in contractor mode and gets a
# code for the second account's NVR and two cameras; the walk signs in, accepts the code, opens the NVR's section,
# previews a channel (talk, the head steered, the PTZ page), then flips a second-generation camera's picture and
# opens its day/night page (remote-operation.steps); RemoteOperationCheck.sh checks the grant, the head's move and
# that neither the code nor a device password reached the program's log or files.
add_test(NAME integration_remote_operation_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/remote-operation.steps
          ${CMAKE_BINARY_DIR}/integration-remote-operation-home ${CMAKE_BINARY_DIR}/artifacts/app-remote-operation.png
          --before ${CMAKE_CURRENT_SOURCE_DIR}/RemoteOperationBefore.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/RemoteOperationCheck.sh)
set_tests_properties(integration_remote_operation_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
  RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

# The walks of the service tab, headless (included from CMakeLists.txt after its loop that gives the walks their
# cost and their "walk" slot, so they get both here).
# Feedback with two pictures from the photo library, seeded from a folder FeedbackBefore.sh draws, then the list
# and the detail (feedback.steps); the service holds it with both pictures (FeedbackCheck.sh).
add_test(NAME integration_feedback_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/feedback.steps
          ${CMAKE_BINARY_DIR}/integration-feedback-home ${CMAKE_BINARY_DIR}/artifacts/app-feedback.png
          --before ${CMAKE_CURRENT_SOURCE_DIR}/FeedbackBefore.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/FeedbackCheck.sh
          --option --photo-library --option ${CMAKE_BINARY_DIR}/integration-feedback-home/photos)
set_tests_properties(integration_feedback_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
  RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")
# The owner's remote-operation request: the service tab's entry, "Front door" selected, the tip continued, the
# code page (remote-request.steps); the service keeps a live code for that device alone and no code reached the
# program's log or files (RemoteRequestCheck.sh).
add_test(NAME integration_remote_request_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/remote-request.steps
          ${CMAKE_BINARY_DIR}/integration-remote-request-home ${CMAKE_BINARY_DIR}/artifacts/app-remote-request.png
          --then ${CMAKE_CURRENT_SOURCE_DIR}/RemoteRequestCheck.sh)
set_tests_properties(integration_remote_request_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
  RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

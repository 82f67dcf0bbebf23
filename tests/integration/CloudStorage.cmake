# The cloud-storage pages' walks, headless (included from CMakeLists.txt).
# "Garden camera"'s cloud-storage page from its card's menu: the seeded packages, the waiting ones expanded, one
# put into effect, and the settings page's recording switched off (the box paused) and on (cloud-storage.steps);
# the service got the lists, the enable and both switches, and keeps recording on (CloudStorageCheck.sh).
add_test(NAME integration_cloud_storage_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/cloud-storage.steps
          ${CMAKE_BINARY_DIR}/integration-cloud-storage-home ${CMAKE_BINARY_DIR}/artifacts/app-cloud-storage.png
          --then ${CMAKE_CURRENT_SOURCE_DIR}/CloudStorageCheck.sh)
set_tests_properties(integration_cloud_storage_steps PROPERTIES LABELS integration TIMEOUT 240
  ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

# The cloud-storage web application's universal link opened from outside once signed in: its page on the home
# stack, loaded from the service with a time query (cloud-web.steps, CloudWebCheck.sh).
add_test(NAME integration_cloud_web_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/cloud-web.steps
          ${CMAKE_BINARY_DIR}/integration-cloud-web-home ${CMAKE_BINARY_DIR}/artifacts/app-cloud-web.png
          --then ${CMAKE_CURRENT_SOURCE_DIR}/CloudWebCheck.sh)
set_tests_properties(integration_cloud_web_steps PROPERTIES LABELS integration TIMEOUT 240
  ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

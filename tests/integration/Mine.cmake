# The walk of the mine tab, headless (included from CMakeLists.txt after its loop that gives the walks their cost
# and their "walk" slot, so it gets both here).
# The demo account signs in and opens the mine tab: a new avatar from the photo library (MineBefore.sh draws it),
# cropped and uploaded; the cache cleared on the settings page; the about page, its user agreement, the long press
# on the icon and the developer code; the developer page exports the player's log folder and the request log's
# (mine.steps; MineBefore.sh turns the request log on from the start, so the sign-in is in it).
# MineCheck.sh checks the avatar's name and picture at the service, both archives' entries and that no log, file
# nor archive entry holds the password or a token.
add_test(NAME integration_mine_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/mine.steps
          ${CMAKE_BINARY_DIR}/integration-mine-home ${CMAKE_BINARY_DIR}/artifacts/app-mine.png
          --before ${CMAKE_CURRENT_SOURCE_DIR}/MineBefore.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/MineCheck.sh
          --option --photo-library --option ${CMAKE_BINARY_DIR}/integration-mine-home/photos)
set_tests_properties(integration_mine_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
  RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

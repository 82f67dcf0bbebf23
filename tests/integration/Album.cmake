# The local album's walk, headless (included from CMakeLists.txt after its loop that gives the walks their cost and
# their "walk" slot, so it gets both here): "Garden camera"'s live page snapshots twice and records, the pop-ups'
# "View" open the album's two tabs, the pager pages and deletes a picture, the player plays, turns and locks
# (album.steps); one snapshot and the recording are left in the user's day folders (AlbumCheck.sh).
add_test(NAME integration_album_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/album.steps
          ${CMAKE_BINARY_DIR}/integration-album-home ${CMAKE_BINARY_DIR}/artifacts/app-album.png
          --then ${CMAKE_CURRENT_SOURCE_DIR}/AlbumCheck.sh)
set_tests_properties(integration_album_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
  RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

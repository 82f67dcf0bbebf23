# The message centre's walks, headless (included from CMakeLists.txt after its loop that gives the walks their
# cost and their "walk" slot, so they get both here). Each checks afterwards what the service keeps: the messages
# read, a push switch changed, a pushed message read by its uuid (ShareSupport.sh gives the account beside the
# demo account, ShareService.py asks the service as one of them).
function(message_centre_walk name steps)
  string(REPLACE "_" "-" _home "${name}")
  add_test(NAME integration_message_${name}_steps
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
            $<TARGET_FILE:screenshot_check> ${steps} ${CMAKE_BINARY_DIR}/integration-message-${_home}-home
            ${CMAKE_BINARY_DIR}/artifacts/app-message-${_home}.png ${ARGN})
  set_tests_properties(integration_message_${name}_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
    RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")
endfunction()
# The home header's message button, the three icons in turn, the personal page's "More" sheet marking all read,
# its edit page (all selected, then left), the detail of the share another account withdrew before the walk
# (MessageCentreBefore.sh), the gear's push switches and the personal messages' switch turned off after its
# question (message-centre.steps); the service has every message of the account read and the switch off, sent
# with the other three as they were (MessageCentreCheck.sh).
message_centre_walk(centre ${CMAKE_SOURCE_DIR}/scripts/steps/message-centre.steps
  --before ${CMAKE_CURRENT_SOURCE_DIR}/MessageCentreBefore.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/MessageCentreCheck.sh)
# A share message pushed while the home page shows (scripts/push --type share, MessageCentrePush.sh): its banner,
# tapped, opens the message's detail (share-message.steps), which marked that message read by its uuid
# (MessageCentrePushCheck.sh).
message_centre_walk(share ${CMAKE_SOURCE_DIR}/scripts/steps/share-message.steps
  --meanwhile ${CMAKE_CURRENT_SOURCE_DIR}/MessageCentrePush.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/MessageCentrePushCheck.sh)

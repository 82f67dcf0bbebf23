# The sharing walks, headless (included from CMakeLists.txt). Each checks afterwards what the service keeps of the
# share: its state and permissions (ShareSupport.sh gives the accounts beside the demo account; ShareService.py
# asks the service as one of them; share_code_picture writes and reads the QR pictures).
set(_share_env "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}" "NIMBRAVA_SHARE_CODE_PICTURE=$<TARGET_FILE:share_code_picture>")
function(share_walk name steps)
  string(REPLACE "_" "-" _home "${name}")
  add_test(NAME integration_share_${name}_steps
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
            $<TARGET_FILE:screenshot_check> ${steps} ${CMAKE_BINARY_DIR}/integration-share-${_home}-home
            ${CMAKE_BINARY_DIR}/artifacts/app-share-${_home}.png ${ARGN})
  set_tests_properties(integration_share_${name}_steps PROPERTIES LABELS integration TIMEOUT 240
    ENVIRONMENT "${_share_env}")
endfunction()
# "Garden camera"'s menu "Share device", its share list's phone button, talk granted besides view, the friend's
# phone typed and confirmed, back on the list with the offer waiting; the friend accepts meanwhile
# (SharePhoneAccept.sh), its banner shows, and the list opened again shows the share "Shared"
# (share-by-phone.steps); the service keeps the share to that phone accepted with those permissions
# (SharePhoneCheck.sh).
share_walk(by_phone ${CMAKE_SOURCE_DIR}/scripts/steps/share-by-phone.steps
  --before ${CMAKE_CURRENT_SOURCE_DIR}/ShareBefore.sh --meanwhile ${CMAKE_CURRENT_SOURCE_DIR}/SharePhoneAccept.sh
  --then ${CMAKE_CURRENT_SOURCE_DIR}/SharePhoneCheck.sh)
# The same list's QR button, the permissions as they come (view), the card drawn and saved into the album
# (share-by-qr.steps); the saved card's code is one the service made for the camera with view only
# (ShareQrCheck.sh).
share_walk(by_qr ${CMAKE_SOURCE_DIR}/scripts/steps/share-by-qr.steps
  --before ${CMAKE_CURRENT_SOURCE_DIR}/ShareBefore.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/ShareQrCheck.sh)
# Another account's code for its camera held up to the scanner ("Scan to add", `camera`), the acceptance page and
# its button (share-accept.steps); the camera is shared with the demo account, accepted, with the code's
# permissions, and the code is spent (ShareAcceptCheck.sh). The code's picture is made for each run beside a copy
# of the steps (ShareAcceptBefore.sh), where the `camera` line finds it.
configure_file(${CMAKE_SOURCE_DIR}/scripts/steps/share-accept.steps
  ${CMAKE_BINARY_DIR}/integration-share-accept-steps/share-accept.steps COPYONLY)
share_walk(accept ${CMAKE_BINARY_DIR}/integration-share-accept-steps/share-accept.steps
  --before ${CMAKE_CURRENT_SOURCE_DIR}/ShareAcceptBefore.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/ShareAcceptCheck.sh)
# An offer of another account pushed while the home page shows (ShareOffer.sh): its banner, the my-shares page it
# opens on the shares to the account, the offer accepted there (my-shares.steps); the service keeps it accepted
# with the offer's permissions (MySharesCheck.sh).
share_walk(my_shares ${CMAKE_SOURCE_DIR}/scripts/steps/my-shares.steps
  --before ${CMAKE_CURRENT_SOURCE_DIR}/ShareBefore.sh --meanwhile ${CMAKE_CURRENT_SOURCE_DIR}/ShareOffer.sh
  --then ${CMAKE_CURRENT_SOURCE_DIR}/MySharesCheck.sh)

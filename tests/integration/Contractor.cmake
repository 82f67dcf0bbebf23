# The walks of contractor mode, headless (included from CMakeLists.txt after its loop that gives the walks their
# cost and their "walk" slot, so they get both here).
# A user-mode account certifies its company: the mine tab's certification row, the form's six rows and a licence
# picked from the photo library (CertificationBefore.sh draws it), the state page under review; the service
# certifies it meanwhile (CertificationMeanwhile.sh, in step with the walk's requests), the row again shows the
# certified page, whose switch leads to contractor mode (certification.steps). CertificationCheck.sh checks the
# record, its licence and the switch at the service.
add_test(NAME integration_certification_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/certification.steps
          ${CMAKE_BINARY_DIR}/integration-certification-home ${CMAKE_BINARY_DIR}/artifacts/app-certification.png
          --before ${CMAKE_CURRENT_SOURCE_DIR}/CertificationBefore.sh
          --meanwhile ${CMAKE_CURRENT_SOURCE_DIR}/CertificationMeanwhile.sh
          --then ${CMAKE_CURRENT_SOURCE_DIR}/CertificationCheck.sh
          --option --photo-library --option ${CMAKE_BINARY_DIR}/integration-certification-home/photos)
set_tests_properties(integration_certification_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
  RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")
# A certified account left in contractor mode signs in on the local cloud's Wi-Fi "Home" (ContractorBefore.sh
# certifies it, switches it on the service and places two more factory-fresh cameras there): the Wi-Fi check, the
# LAN batch activation of every factory-fresh camera with one password, the remote-operation list, the chat, the
# company information and the switch back to user mode (contractor.steps). ContractorCheck.sh checks the switch,
# both cameras taking the walk's password and that the password reached neither the program's log nor its files.
add_test(NAME integration_contractor_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/contractor.steps
          ${CMAKE_BINARY_DIR}/integration-contractor-home ${CMAKE_BINARY_DIR}/artifacts/app-contractor.png
          --before ${CMAKE_CURRENT_SOURCE_DIR}/ContractorBefore.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/ContractorCheck.sh
          --option --wifi-name --option Home)
set_tests_properties(integration_contractor_steps PROPERTIES LABELS integration TIMEOUT 240 COST 240
  RESOURCE_GROUPS "walk:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

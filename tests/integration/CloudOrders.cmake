# The cloud-storage orders' walks, headless (included from CMakeLists.txt).
# "Garden camera"'s cloud-storage page from its card's menu, the purchase page's third package bought and paid by
# scripts/pay meanwhile (CloudBuyPay.sh), back on the page with the new package waiting (cloud-buy.steps); the
# service got the purchase of that package at its price, and keeps the order paid and the package for the channel
# (CloudBuyCheck.sh).
add_test(NAME integration_cloud_buy_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/cloud-buy.steps
          ${CMAKE_BINARY_DIR}/integration-cloud-buy-home ${CMAKE_BINARY_DIR}/artifacts/app-cloud-buy.png
          --meanwhile ${CMAKE_CURRENT_SOURCE_DIR}/CloudBuyPay.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/CloudBuyCheck.sh)
# The same purchase left unpaid (scripts/pay --status 6001 meanwhile, CloudOrdersPay.sh): the result page, its order
# list and the waiting order's detail (cloud-orders.steps); the service keeps the order waiting and gave no package
# (CloudOrdersCheck.sh).
add_test(NAME integration_cloud_orders_steps
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/StepsScript.sh $<TARGET_FILE:NimbravaPro> $<TARGET_FILE:localcloud>
          $<TARGET_FILE:screenshot_check> ${CMAKE_SOURCE_DIR}/scripts/steps/cloud-orders.steps
          ${CMAKE_BINARY_DIR}/integration-cloud-orders-home ${CMAKE_BINARY_DIR}/artifacts/app-cloud-orders.png
          --meanwhile ${CMAKE_CURRENT_SOURCE_DIR}/CloudOrdersPay.sh --then ${CMAKE_CURRENT_SOURCE_DIR}/CloudOrdersCheck.sh)
set_tests_properties(integration_cloud_buy_steps integration_cloud_orders_steps PROPERTIES LABELS integration
  TIMEOUT 240 ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR}")

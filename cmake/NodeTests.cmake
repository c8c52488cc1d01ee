# Registers an end-to-end test run by Node's test runner. Node (and npm) are required to configure
# the build at all (NodeVersion.cmake), so every such test is always registered.
#
#   quarn_node_test(NAME <name> SCRIPT <file.test.mjs> TIMEOUT <seconds> LABEL <e2e|desktop|unit>
#                   [FRONTEND_PACKAGES]   needs frontend/node_modules (the frontend_packages test)
#                   [SERVICE_PORT])       runs the stand-in service on the build's fixed port: one at a time
#
# The test finds the build through QUARN_BUILD_DIR (frontend/e2e/harness/build_settings.mjs).
function(quarn_node_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "FRONTEND_PACKAGES;SERVICE_PORT" "NAME;SCRIPT;TIMEOUT;LABEL" "")
  if(NOT arg_NAME OR NOT arg_SCRIPT OR NOT arg_TIMEOUT OR NOT arg_LABEL MATCHES "^(e2e|desktop|unit)$")
    message(FATAL_ERROR "quarn_node_test needs NAME, SCRIPT, TIMEOUT and a LABEL of e2e, desktop or unit")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${QUARN_NODE} --test --test-reporter=spec ${arg_SCRIPT})
  set(properties ENVIRONMENT "QUARN_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${arg_TIMEOUT} LABELS ${arg_LABEL})
  if(arg_FRONTEND_PACKAGES)
    list(APPEND properties FIXTURES_REQUIRED frontend_node_modules)
  endif()
  if(arg_SERVICE_PORT)
    list(APPEND properties RESOURCE_LOCK devservice_port)
  endif()
  set_tests_properties(${arg_NAME} PROPERTIES ${properties})
endfunction()

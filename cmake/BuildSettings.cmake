# The build's fixed settings reach the code as generated headers, one per setting, under
# quarn_settings/. A header is rewritten only when its value changes, so changing a setting
# recompiles only the files that include it; a compile definition would instead change the flags
# of every file in every target that sees it.
#
# Link quarn_build_settings and include, for example, "quarn_settings/service_origin.h".
set(QUARN_APP_ID "com.zoltquarn.Desktop" CACHE STRING "Reverse-domain application id of the desktop program")

# The values become C++ literals: only what the literal can hold as written gets through.
if(NOT QUARN_APP_ID MATCHES "^[A-Za-z][A-Za-z0-9_-]*(\\.[A-Za-z][A-Za-z0-9_-]*)+$")
  message(FATAL_ERROR "QUARN_APP_ID must be a reverse-domain name such as com.example.App: ${QUARN_APP_ID}")
endif()
if(NOT QUARN_DEVSERVICE_PORT MATCHES "^[0-9]+$" OR QUARN_DEVSERVICE_PORT GREATER 65535)
  message(FATAL_ERROR "QUARN_DEVSERVICE_PORT must be a port number: ${QUARN_DEVSERVICE_PORT}")
endif()
string(FIND "${QUARN_SERVICE_ORIGIN}" "\"" origin_quote)
string(FIND "${QUARN_SERVICE_ORIGIN}" "\\" origin_backslash)
if(NOT origin_quote EQUAL -1 OR NOT origin_backslash EQUAL -1)
  message(FATAL_ERROR "QUARN_SERVICE_ORIGIN may hold no quote or backslash: ${QUARN_SERVICE_ORIGIN}")
endif()

set(quarn_settings_dir ${CMAKE_BINARY_DIR}/generated/settings)

# Writes quarn_settings/<file>.h declaring `declaration` in namespace quarn::build.
function(quarn_setting_header file setting declaration)
  file(CONFIGURE OUTPUT ${quarn_settings_dir}/quarn_settings/${file}.h CONTENT "#pragma once
// Generated from the CMake setting ${setting}: change the setting, not this file.
namespace quarn::build {
${declaration}
}  // namespace quarn::build
" @ONLY)
endfunction()

quarn_setting_header(version PROJECT_VERSION "inline constexpr char kVersion[] = \"${PROJECT_VERSION}\";")
quarn_setting_header(app_id QUARN_APP_ID "inline constexpr char kAppId[] = \"${QUARN_APP_ID}\";")
quarn_setting_header(service_origin QUARN_SERVICE_ORIGIN
                     "inline constexpr char kServiceOrigin[] = \"${QUARN_SERVICE_ORIGIN}\";")
quarn_setting_header(devservice_port QUARN_DEVSERVICE_PORT
                     "inline constexpr int kDevservicePort = ${QUARN_DEVSERVICE_PORT};")

add_library(quarn_build_settings INTERFACE)
target_include_directories(quarn_build_settings INTERFACE ${quarn_settings_dir})

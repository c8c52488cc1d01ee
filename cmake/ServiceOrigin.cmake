# The service origin the program talks to, and the port of the stand-in service.
#
# By default the origin is the stand-in service on loopback at QUARN_DEVSERVICE_PORT, and it follows
# a later change of the port. An origin given explicitly (-DQUARN_SERVICE_ORIGIN=...) stays as given
# until it is removed again (-UQUARN_SERVICE_ORIGIN). The cache keeps the origin it derived last
# (QUARN_DERIVED_SERVICE_ORIGIN), because a cached value alone cannot say where it came from: a
# cached origin equal to the derived one, or to the one the current port implies, counts as derived.
#
# The Windows build (QUARN_LINUX_BUILD_DIR set) has no port or origin of its own: its tests reach the
# Linux build's stand-in service, so both come from that build's cache on every configure.
if(QUARN_LINUX_BUILD_DIR)
  set(linux_cache ${QUARN_LINUX_BUILD_DIR}/CMakeCache.txt)
  if(NOT EXISTS ${linux_cache})
    message(FATAL_ERROR "QUARN_LINUX_BUILD_DIR names no configured build: ${linux_cache} is missing")
  endif()
  load_cache(${QUARN_LINUX_BUILD_DIR} READ_WITH_PREFIX linux_ QUARN_DEVSERVICE_PORT QUARN_SERVICE_ORIGIN)
  if(NOT linux_QUARN_DEVSERVICE_PORT OR NOT linux_QUARN_SERVICE_ORIGIN)
    message(FATAL_ERROR "${linux_cache} holds no QUARN_DEVSERVICE_PORT and QUARN_SERVICE_ORIGIN")
  endif()
  set(QUARN_DEVSERVICE_PORT ${linux_QUARN_DEVSERVICE_PORT} CACHE STRING
      "Port of the stand-in service (the Linux build's)" FORCE)
  set(QUARN_SERVICE_ORIGIN ${linux_QUARN_SERVICE_ORIGIN} CACHE STRING
      "Origin of the ZOLT Quarn service (the Linux build's)" FORCE)
  # A reconfigured Linux build reconfigures this one at its next build.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${linux_cache})
else()
  set(QUARN_DEVSERVICE_PORT 8787 CACHE STRING "Port of the stand-in service")
  set(stand_in_origin "http://127.0.0.1:${QUARN_DEVSERVICE_PORT}")
  if("$CACHE{QUARN_SERVICE_ORIGIN}" STREQUAL "" OR
     "$CACHE{QUARN_SERVICE_ORIGIN}" STREQUAL "$CACHE{QUARN_DERIVED_SERVICE_ORIGIN}" OR
     "$CACHE{QUARN_SERVICE_ORIGIN}" STREQUAL stand_in_origin)
    set(QUARN_SERVICE_ORIGIN ${stand_in_origin} CACHE STRING "Origin of the ZOLT Quarn service" FORCE)
    set(QUARN_DERIVED_SERVICE_ORIGIN ${stand_in_origin} CACHE INTERNAL "The origin last derived from the port")
  else()
    set(QUARN_DERIVED_SERVICE_ORIGIN "" CACHE INTERNAL "The origin last derived from the port")
  endif()
endif()

if(NOT QUARN_SERVICE_ORIGIN MATCHES "^https://[^/]+$" AND
   NOT QUARN_SERVICE_ORIGIN MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?$")
  message(FATAL_ERROR "QUARN_SERVICE_ORIGIN must be an https origin (plain http only to loopback): ${QUARN_SERVICE_ORIGIN}")
endif()

# Plain http is only ever the stand-in service on loopback; the package says so in its description.
string(REGEX MATCH "^http://" QUARN_SERVICE_ORIGIN_IS_STAND_IN "${QUARN_SERVICE_ORIGIN}")

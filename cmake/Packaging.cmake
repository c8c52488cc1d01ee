# The Debian package (cd build && cpack): what it holds is installed by shell/packaging; this sets
# the package's own fields. The package is stripped; the build keeps its debug symbols.
set(QUARN_PACKAGE_MAINTAINER "ZOLT Quarn Desktop team <desktop@zoltquarn.com>")
set(QUARN_PACKAGE_RELEASE 1)
set(QUARN_PACKAGE_VERSION "${PROJECT_VERSION}-${QUARN_PACKAGE_RELEASE}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolt-quarn)
set(CPACK_PACKAGE_VENDOR "ZOLT Quarn")
set(CPACK_PACKAGE_CONTACT "${QUARN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zoltquarn.com/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for ZOLT Quarn creator research and video tools")
# Lines are kept under 80 columns: dpkg shows them as written.
set(CPACK_PACKAGE_DESCRIPTION
  "ZOLT Quarn is the desktop client of the ZOLT Quarn service for people who
work with short-video creators. After signing in with a ZOLT Quarn account,
the user can search for TikTok creators and YouTube channels, turn TikTok and
YouTube links into MP4 files in the Downloads folder, record a webcam reaction
to a video and have the service merge the two, and see the account's credits
and purchases.

The program shows its own front end in a WebKitGTK window and keeps no
settings or session between runs.")
if(QUARN_SERVICE_ORIGIN_IS_STAND_IN)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

This build talks to the stand-in service quarn-devservice on loopback
(${QUARN_SERVICE_ORIGIN}), for development and tests, not to the
ZOLT Quarn service.")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUARN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Linked libraries are found by dpkg-shlibdeps; these are loaded at run time: the media pipeline
# behind the camera and the playback of saved H.264 videos, and the two programs the web engine
# starts its sandboxed web process with (bubblewrap, and xdg-dbus-proxy for its filtered session
# bus). (The window's icons are PNG files in the program, which GTK's own loaders read.)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, bubblewrap, xdg-dbus-proxy")
include(CPack)

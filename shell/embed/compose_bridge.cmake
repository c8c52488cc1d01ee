# Puts one platform's channel into the bridge script: the line marked @CHANNEL@ in TEMPLATE gives
# way to the expression in CHANNEL. Writes OUTPUT.
#   cmake -DTEMPLATE=bridge.js -DCHANNEL=channels/webkit.js -DOUTPUT=bridge_webkit.js -P compose_bridge.cmake
cmake_minimum_required(VERSION 3.25)
set(marker "const post = null; // @CHANNEL@")
file(READ "${TEMPLATE}" template)
file(READ "${CHANNEL}" channel)
string(FIND "${template}" "${marker}" first)
string(FIND "${template}" "${marker}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "${TEMPLATE} must hold the line \"${marker}\" once")
endif()
string(STRIP "${channel}" channel)
string(REPLACE "${marker}" "const post =\n${channel}" script "${template}")
file(WRITE "${OUTPUT}.tmp" "${script}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

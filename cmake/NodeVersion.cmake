# The front end's tools (Vite, Vitest, jsdom) need Node.js 20.19 or later. Checked when the build is
# configured, so an older Node stops the build before anything is half built.
set(QUARN_NODE_MINIMUM 20.19)
find_program(QUARN_NODE node)
if(NOT QUARN_NODE)
  message(FATAL_ERROR "Node.js was not found: install Node.js ${QUARN_NODE_MINIMUM} or later (for example from NodeSource).")
endif()
execute_process(COMMAND ${QUARN_NODE} --version OUTPUT_VARIABLE node_version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^v" "" node_version "${node_version}")
if(node_version VERSION_LESS QUARN_NODE_MINIMUM)
  message(FATAL_ERROR "Node.js ${node_version} was found, but the front end needs ${QUARN_NODE_MINIMUM} or later: install Node.js ${QUARN_NODE_MINIMUM} or later (for example from NodeSource).")
endif()
# npm installs and builds the front end and runs its unit tests.
find_program(QUARN_NPM npm)
if(NOT QUARN_NPM)
  message(FATAL_ERROR "npm was not found beside Node.js ${node_version}: install Node.js with npm (for example from NodeSource).")
endif()

# Installs the front end's packages with `npm ci`, only when package-lock.json is newer than what
# node_modules holds. Every build folder shares frontend/node_modules, so a lock keeps two builds
# from reinstalling it at the same time.
#   cmake -DFRONTEND_DIR=... -DNPM=... -P npm_ci.cmake
string(MD5 key "${FRONTEND_DIR}")
set(lock_file "/tmp/quarn-npm-ci-${key}.lock")
file(LOCK "${lock_file}" GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "could not lock ${lock_file}: ${locked}")
endif()

set(wanted "${FRONTEND_DIR}/package-lock.json")
set(installed "${FRONTEND_DIR}/node_modules/.package-lock.json")
if(NOT EXISTS "${installed}" OR ("${wanted}" IS_NEWER_THAN "${installed}" AND NOT "${installed}" IS_NEWER_THAN "${wanted}"))
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
                  WORKING_DIRECTORY "${FRONTEND_DIR}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${FRONTEND_DIR}")
  endif()
endif()

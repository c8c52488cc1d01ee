# Sanitizer and fuzzing builds, each in a build folder of its own (scripts/sanitize.sh, scripts/fuzz.sh).
#   QUARN_SANITIZE: everything built with AddressSanitizer (leak checks included) and
#                   UndefinedBehaviorSanitizer; any finding stops the program.
#   QUARN_FUZZ:     the same, plus libFuzzer's coverage hooks; tests/fuzz adds its targets. Needs clang.
option(QUARN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUARN_FUZZ "Build the libFuzzer targets under tests/fuzz (clang only)" OFF)

if(QUARN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUARN_FUZZ needs clang (libFuzzer): configure with CXX=clang++-14 CC=clang-14")
endif()

if(QUARN_SANITIZE OR QUARN_FUZZ)
  set(quarn_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${quarn_sanitizers})
  add_link_options(${quarn_sanitizers})
  # For the few tests that cannot run sanitized (they cap the address space, which ASan reserves).
  add_compile_definitions(QUARN_SANITIZED)
endif()

if(QUARN_FUZZ)
  # Coverage hooks everywhere; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

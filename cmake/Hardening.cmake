# The distribution's hardening for everything this project compiles, so that the default build
# (what CI tests) is the build that ships: fortified libc calls, stack protector, stack clash
# protection, position-independent executables and full RELRO (-z relro -z now).
# A sanitizer build switches it off with -DQUARN_HARDENING=OFF.
option(QUARN_HARDENING "Compile with the distribution's hardening flags" ON)
if(NOT QUARN_HARDENING)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
# _FORTIFY_SOURCE only works on optimised code; a Debug build would only get a warning about it.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
# RELRO is an ELF notion; mingw-w64's linker marks Windows executables for ASLR (high-entropy,
# dynamic base) and DEP by default. Its stack protector and fortified calls live in libssp, which
# the compiler driver links only when the link is told about them.
if(WIN32)
  add_link_options(-fstack-protector-strong)
else()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# The distribution's hardening for everything this project compiles, so that the default build
# (what CI tests) is the build that ships: fortified libc calls, stack protector, stack clash
# protection, and on ELF systems position-independent executables and full RELRO (-z relro -z now).
# A sanitizer build switches it off with -DQUARN_HARDENING=OFF.
option(QUARN_HARDENING "Compile with the distribution's hardening flags" ON)
if(NOT QUARN_HARDENING)
  return()
endif()

# Stack clash protection is for ELF systems: Windows probes every large stack allocation page by
# page already (__chkstk against the guard page), and mingw-w64's GCC 12 fails with an internal
# error on -fstack-clash-protection in functions that unwind through SEH.
add_compile_options(-fstack-protector-strong $<$<NOT:$<PLATFORM_ID:Windows>>:-fstack-clash-protection> -Wformat
                    -Werror=format-security)
# _FORTIFY_SOURCE only works on optimised code; a Debug build would only get a warning about it.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)

# These follow the toolchain's executable format and libraries, not the platform's window, so they
# ask the compiler rather than QUARN_PLATFORM. PIE and RELRO are ELF notions: a Windows (PE) build, such as a MinGW cross-build, has no such
# linker options, and mingw-w64's linker marks its executables for ASLR (high-entropy, dynamic base)
# and DEP by default. There the stack protector and fortified calls live in libssp, which the
# compiler driver links only when the link is told about them.
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
elseif(WIN32)
  add_link_options(-fstack-protector-strong)
endif()

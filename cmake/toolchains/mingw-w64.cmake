# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (scripts/build-windows.sh).
# QUARN_CROSS_SYSROOT (a CMake variable or the environment) names the folder of the libraries built
# for Windows; libraries, headers and packages are looked up only there and in the mingw tree, never
# among the build machine's own, while programs (pkg-config, the host tools) come from the machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(quarn_triplet x86_64-w64-mingw32)

# The -posix compilers: the -win32 ones have neither std::thread nor std::mutex.
set(CMAKE_C_COMPILER ${quarn_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quarn_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${quarn_triplet}-windres)

if(NOT QUARN_CROSS_SYSROOT AND DEFINED ENV{QUARN_CROSS_SYSROOT})
  set(QUARN_CROSS_SYSROOT $ENV{QUARN_CROSS_SYSROOT})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUARN_CROSS_SYSROOT)

set(CMAKE_FIND_ROOT_PATH /usr/${quarn_triplet} ${QUARN_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers from the cross-built libraries only.
if(QUARN_CROSS_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR} ${QUARN_CROSS_SYSROOT}/lib/pkgconfig:${QUARN_CROSS_SYSROOT}/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Static libraries only, so that an executable imports nothing but the system's own DLLs.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

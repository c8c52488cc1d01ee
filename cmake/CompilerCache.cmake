# Compiles through ccache when it is installed, so that a fresh clone (CI, a second work tree)
# reuses the objects an earlier build made. Paths are hashed relative to the source folder and the
# build folder is left out of the hash, so clones in different places share one cache (kept in
# ccache's own folder, outside the clone). -DQUARN_CCACHE=OFF compiles without it.
option(QUARN_CCACHE "Compile through ccache when it is installed" ON)
find_program(QUARN_CCACHE_PROGRAM ccache)
if(QUARN_CCACHE AND QUARN_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=8G
      ${QUARN_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Finds every library the build needs. A missing one stops the configure step with the
# Debian package that provides it; scripts/setup.sh installs them all.

find_program(VESMAR_CCACHE ccache)
if(VESMAR_CCACHE)
  # Precompiled headers and ccache need these sloppiness settings to hit the cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${VESMAR_CCACHE})
endif()

macro(vesmar_require found package what)
  if(NOT ${found})
    message(FATAL_ERROR
      "${what} was not found. Install the Debian package '${package}' "
      "(scripts/setup.sh installs everything the build needs).")
  endif()
endmacro()

set(_vesmar_qt_modules Core Gui Widgets PrintSupport SerialPort Charts Network Xml Test)
set(_vesmar_qt_packages
  Core=qt6-base-dev Gui=qt6-base-dev Widgets=qt6-base-dev PrintSupport=qt6-base-dev
  Network=qt6-base-dev Xml=qt6-base-dev Test=qt6-base-dev
  SerialPort=qt6-serialport-dev Charts=qt6-charts-dev)
find_package(Qt6 QUIET COMPONENTS Core)
vesmar_require(Qt6_FOUND qt6-base-dev "Qt 6")
foreach(m IN LISTS _vesmar_qt_modules)
  find_package(Qt6${m} QUIET)
  set(_pkg qt6-base-dev)
  foreach(pair IN LISTS _vesmar_qt_packages)
    if(pair MATCHES "^${m}=(.*)$")
      set(_pkg ${CMAKE_MATCH_1})
    endif()
  endforeach()
  vesmar_require(Qt6${m}_FOUND ${_pkg} "Qt 6 module ${m}")
endforeach()
set(CMAKE_AUTOMOC ON)

find_package(SQLite3 QUIET)
vesmar_require(SQLite3_FOUND libsqlite3-dev "SQLite 3")
find_package(CURL QUIET)
vesmar_require(CURL_FOUND libcurl4-openssl-dev "libcurl")
find_package(ZLIB QUIET)
vesmar_require(ZLIB_FOUND zlib1g-dev "zlib")
find_package(GTest QUIET)
vesmar_require(GTest_FOUND "libgtest-dev libgmock-dev" "GoogleTest")
find_package(Threads REQUIRED)

# iconv is part of glibc; check that it knows CP932, which the Japanese files need.
include(CheckCXXSourceRuns)
check_cxx_source_runs([[
#include <iconv.h>
int main() { iconv_t c = iconv_open("UTF-8", "CP932"); return c == (iconv_t)-1 ? 1 : 0; }
]] VESMAR_ICONV_CP932)
vesmar_require(VESMAR_ICONV_CP932 "libc6 (with gconv modules)" "iconv with CP932")

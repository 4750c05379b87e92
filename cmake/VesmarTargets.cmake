# One small function per kind of target, so every folder's CMakeLists.txt is a few
# declarative lines.
#
# Build-time choices (a cold build on 2 cores is the budget CI keeps):
# - unity builds: each library and each test set compiles in batches of its units, so the Qt
#   and standard headers are parsed once a batch rather than once a unit. File-local helpers
#   therefore need names of their own within a library (prefix them with the unit's name).
# - two precompiled headers in all: one that every library and program reuses, one for the
#   tests (REUSE_FROM), instead of one per target.
# - the tests of one code folder link into one program (tests_<folder>); each
#   vesmar_add_test() is an object library of its own and one ctest entry that runs that
#   program on its own suites, so ctest still runs the sets apart and in parallel.
# - lld links when it is installed (VESMAR_USE_LLD).

option(VESMAR_UNITY_BUILD "Compile libraries and tests in unity batches" ON)
set(VESMAR_UNITY_BATCH_SIZE 12 CACHE STRING "Units per unity batch")
option(VESMAR_USE_LLD "Link with lld when it is installed" ON)

# VESMAR_SANITIZE=address,undefined (any of GCC's -fsanitize= names, comma-separated) builds
# every library, program and test with those sanitizers; a build folder of its own
# (scripts/test.sh puts it in build-sanitize). Undefined behaviour ends the program like an
# AddressSanitizer report, so a test cannot pass with one in its log.
set(VESMAR_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined (empty: none)")
if(VESMAR_SANITIZE)
  string(REPLACE "," ";" _vesmar_sanitizers "${VESMAR_SANITIZE}")
  foreach(s IN LISTS _vesmar_sanitizers)
    if(NOT s MATCHES "^(address|undefined|leak|thread|pointer-compare|pointer-subtract)$")
      message(FATAL_ERROR "VESMAR_SANITIZE: unknown sanitizer '${s}'")
    endif()
  endforeach()
  if("address" IN_LIST _vesmar_sanitizers AND "thread" IN_LIST _vesmar_sanitizers)
    message(FATAL_ERROR "VESMAR_SANITIZE: address and thread cannot be combined")
  endif()
  # Line numbers and frame pointers for readable reports; -O1 (after the build type's -O2)
  # compiles the instrumented code in far less time and still finds what -O2 would.
  add_compile_options(-O1 -fsanitize=${VESMAR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=${VESMAR_SANITIZE})
  # What every test program (and each program a test starts) runs with; the suppressions name
  # only leaks inside system libraries.
  set(VESMAR_SANITIZER_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/sanitizer-leaks.supp:print_suppressions=0")
endif()

set(VESMAR_WARNINGS -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)
set(VESMAR_DEFINITIONS QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
set(VESMAR_PCH_HEADERS
  <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QVector> <QDebug>
  <QObject> <QVariant> <QDateTime> <QFile> <QDir> <QFileInfo>
  <QWidget> <QPainter> <QApplication> <QLabel> <QPushButton> <QLayout>
  <memory> <vector> <string> <functional> <stdexcept> <algorithm> <cstdint> <optional>)
set(VESMAR_TEST_PCH_HEADERS ${VESMAR_PCH_HEADERS} <gtest/gtest.h> <QTemporaryDir> <QProcess>)

set(VESMAR_LIBRARIES "" CACHE INTERNAL "")
set(VESMAR_TESTS "" CACHE INTERNAL "")
set(VESMAR_TEST_PROGRAMS "" CACHE INTERNAL "")

if(VESMAR_USE_LLD)
  find_program(VESMAR_LLD NAMES ld.lld lld)
  if(VESMAR_LLD)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld)
    check_cxx_source_compiles("int main() { return 0; }" VESMAR_LLD_WORKS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(VESMAR_LLD_WORKS)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endif()

function(_vesmar_flags target)
  target_compile_options(${target} PRIVATE ${VESMAR_WARNINGS})
  target_compile_definitions(${target} PRIVATE ${VESMAR_DEFINITIONS})
endfunction()

# Test code is compiled without optimisation in every build: a third less compile time than
# -O1 (two thirds less than -O2), and the tests' own code is glue around calls into the code
# under test, which keeps the build's own level.
function(_vesmar_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O0>)
endfunction()

# moc runs only for targets whose sources (or their headers of the same name, which is what
# moc looks at) declare Q_OBJECT, Q_GADGET or Q_NAMESPACE: an empty moc unit still costs a
# compile with the precompiled header.
function(_vesmar_automoc target)
  set(needs_moc OFF)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(dir ${abs} DIRECTORY)
    get_filename_component(base ${abs} NAME_WE)
    foreach(candidate ${abs} ${dir}/${base}.h)
      if(EXISTS ${candidate})
        file(STRINGS ${candidate} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
        if(hits)
          set(needs_moc ON)
          break()
        endif()
      endif()
    endforeach()
    if(needs_moc)
      break()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needs_moc})
endfunction()

function(_vesmar_unity target)
  if(VESMAR_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESMAR_UNITY_BATCH_SIZE})
  endif()
endfunction()

# The two shared precompiled headers. Their targets carry the same flags as the targets that
# reuse them, and of the Qt definitions only QT_CORE_LIB, which every target has: GCC takes a
# precompiled header only where each macro defined when it was made is defined alike, and
# more Qt module macros (QT_WIDGETS_LIB ...) in a target do not matter, as the headers in it
# do not read them. So they link Qt Core and see the Gui and Widgets headers by include path
# alone; QtTest stays out (its headers read QT_WIDGETS_LIB and a per-target
# QT_TESTCASE_BUILDDIR). -Winvalid-pch reports a target that cannot take its header.
# The owner files are written only when their text differs (file(CONFIGURE) leaves an
# unchanged file alone), so configuring again rebuilds nothing.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/vesmar_pch.cpp
     CONTENT "// Owner of the shared precompiled header.\n")
add_library(vesmar_pch OBJECT ${PROJECT_BINARY_DIR}/generated/vesmar_pch.cpp)
target_link_libraries(vesmar_pch PRIVATE Qt6::Core)
target_include_directories(vesmar_pch PRIVATE $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
set_target_properties(vesmar_pch PROPERTIES AUTOMOC OFF)
_vesmar_flags(vesmar_pch)
target_precompile_headers(vesmar_pch PRIVATE ${VESMAR_PCH_HEADERS})

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/vesmar_test_pch.cpp
     CONTENT "// Owner of the tests' precompiled header.\n")
add_library(vesmar_test_pch OBJECT ${PROJECT_BINARY_DIR}/generated/vesmar_test_pch.cpp)
target_link_libraries(vesmar_test_pch PRIVATE Qt6::Core GTest::gtest)
target_include_directories(vesmar_test_pch PRIVATE $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
set_target_properties(vesmar_test_pch PROPERTIES AUTOMOC OFF)
_vesmar_flags(vesmar_test_pch)
_vesmar_test_optimisation(vesmar_test_pch)
target_precompile_headers(vesmar_test_pch PRIVATE ${VESMAR_TEST_PCH_HEADERS})

function(_vesmar_common target)
  _vesmar_flags(${target})
  target_precompile_headers(${target} REUSE_FROM vesmar_pch)
  _vesmar_unity(${target})
endfunction()

# vesmar_add_library(NAME <name> SOURCES <files...> DEPENDS <targets...>)
# A static library; headers are included by their path from the project root.
function(vesmar_add_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPENDS})
  _vesmar_common(${A_NAME})
  _vesmar_automoc(${A_NAME} ${A_SOURCES})
  set(VESMAR_LIBRARIES ${VESMAR_LIBRARIES} ${A_NAME} CACHE INTERNAL "")
endfunction()

# vesmar_add_program(NAME <name> SOURCES <files...> DEPENDS <targets...>)
function(vesmar_add_program)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPENDS})
  _vesmar_common(${A_NAME})
  _vesmar_automoc(${A_NAME} ${A_SOURCES})
endfunction()

# vesmar_add_test(NAME <name> SOURCES <files...> DEPENDS <targets...> [LABELS ...] [TIMEOUT s]
#                 [PROGRAM <program>])
# A set of GoogleTest suites, run by ctest as the test <name>. <name> is an object library
# (so target_compile_definitions and add_dependencies on it work as on any target); its
# objects link into the test program of its code folder, tests_<folder>, and ctest runs that
# program on the suites of these sources only. Every test runs headless (offscreen Qt
# platform) with its own temporary folder under the build tree.
# PROGRAM links the set into tests_<program> instead: a set that replaces functions of the C
# library (to make a file operation fail on demand) keeps them out of every other test.
# Suite names (the first argument of TEST and TEST_F) must be unique in the project.
function(vesmar_add_test)
  cmake_parse_arguments(A "" "NAME;TIMEOUT;PROGRAM" "SOURCES;DEPENDS;LABELS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${rel}")
  if(A_PROGRAM)
    set(folder ${A_PROGRAM})
  endif()
  set(program tests_${folder})

  # A source shared by two sets of one folder (a fixture) is compiled once.
  get_property(claimed GLOBAL PROPERTY VESMAR_TEST_SOURCES_${folder})
  set(sources "")
  set(suites "")
  foreach(src IN LISTS A_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    file(STRINGS ${abs} lines REGEX "^[ \t]*TEST(_F)?[ \t]*\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "TEST(_F)?[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND suites ${CMAKE_MATCH_2})
      endif()
    endforeach()
    if(NOT abs IN_LIST claimed)
      list(APPEND sources ${abs})
      list(APPEND claimed ${abs})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY VESMAR_TEST_SOURCES_${folder} ${claimed})
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "vesmar_add_test(${A_NAME}): no TEST or TEST_F in its sources")
  endif()
  # Two sets of one program with a suite of the same name would run each other's tests, and
  # two fixtures of that name would be one class to the linker.
  foreach(suite IN LISTS suites)
    get_property(owner GLOBAL PROPERTY VESMAR_TEST_SUITE_${folder}_${suite})
    if(owner AND NOT owner STREQUAL A_NAME)
      message(FATAL_ERROR "Test suite ${suite} is declared by ${owner} and by ${A_NAME}: "
                          "give one of them a name of its own.")
    endif()
    set_property(GLOBAL PROPERTY VESMAR_TEST_SUITE_${folder}_${suite} ${A_NAME})
  endforeach()

  if(NOT sources)
    set(sources ${PROJECT_BINARY_DIR}/generated/vesmar_test_pch.cpp)
  endif()
  add_library(${A_NAME} OBJECT ${sources})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPENDS} vesmar_testsupport GTest::gtest GTest::gmock)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  _vesmar_flags(${A_NAME})
  # A fixture class in an anonymous namespace is a base of its tests; in a unity batch GCC
  # warns about that, though each unit's anonymous namespace stays its own.
  target_compile_options(${A_NAME} PRIVATE -Wno-subobject-linkage)
  _vesmar_test_optimisation(${A_NAME})
  target_precompile_headers(${A_NAME} REUSE_FROM vesmar_test_pch)
  _vesmar_unity(${A_NAME})
  _vesmar_automoc(${A_NAME} ${sources})

  get_property(sets GLOBAL PROPERTY VESMAR_TEST_SETS_${folder})
  if(NOT sets)
    set(VESMAR_TEST_PROGRAMS ${VESMAR_TEST_PROGRAMS} ${folder} CACHE INTERNAL "")
  endif()
  set_property(GLOBAL APPEND PROPERTY VESMAR_TEST_SETS_${folder} ${A_NAME})

  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;VESMAR_TEST_TMP=${PROJECT_BINARY_DIR}/test-tmp;VESMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(VESMAR_SANITIZE)
    # The sanitizers run the code two to three times slower.
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 3")
    list(APPEND environment ${VESMAR_SANITIZER_ENVIRONMENT})
  endif()
  list(JOIN suites ".*:" filter)
  # Through the launcher: core dumps on, and a backtrace printed when the program dies.
  add_test(NAME ${A_NAME} COMMAND ${PROJECT_SOURCE_DIR}/scripts/ctest-launch.sh $<TARGET_FILE:${program}>
           "--gtest_filter=${filter}.*")
  set_tests_properties(${A_NAME} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    LABELS "${A_LABELS}"
    ENVIRONMENT "${environment}")
  set(VESMAR_TESTS ${VESMAR_TESTS} ${A_NAME} CACHE INTERNAL "")
endfunction()

# Called once after every test folder: one program per code folder from its sets.
function(vesmar_link_test_programs)
  foreach(folder IN LISTS VESMAR_TEST_PROGRAMS)
    get_property(sets GLOBAL PROPERTY VESMAR_TEST_SETS_${folder})
    # Object libraries linked directly bring their objects and their usage requirements.
    add_executable(tests_${folder} ${PROJECT_BINARY_DIR}/generated/vesmar_test_pch.cpp)
    target_link_libraries(tests_${folder} PRIVATE ${sets})
    set_target_properties(tests_${folder} PROPERTIES AUTOMOC OFF)
  endforeach()
endfunction()

function(vesmar_print_summary)
  list(LENGTH VESMAR_LIBRARIES nlib)
  list(LENGTH VESMAR_TESTS ntest)
  list(LENGTH VESMAR_TEST_PROGRAMS nprog)
  message(STATUS "Vesmar ${PROJECT_VERSION}: Qt ${Qt6_VERSION}, SQLite ${SQLite3_VERSION}, "
                 "curl ${CURL_VERSION_STRING}, zlib ${ZLIB_VERSION_STRING}, ccache: ${VESMAR_CCACHE}, "
                 "lld: ${VESMAR_LLD_WORKS}, unity: ${VESMAR_UNITY_BUILD}, sanitizers: ${VESMAR_SANITIZE}")
  message(STATUS "Vesmar: ${nlib} libraries (${VESMAR_LIBRARIES}), ${ntest} test sets in ${nprog} test programs")
endfunction()

# One small function per kind of target, so every folder's CMakeLists.txt is a few
# declarative lines.

set(VESMAR_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(VESMAR_PCH_HEADERS
  <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QVector> <QDebug>
  <memory> <vector> <string> <functional> <stdexcept> <algorithm> <cstdint>)

set(VESMAR_LIBRARIES "" CACHE INTERNAL "")
set(VESMAR_TESTS "" CACHE INTERNAL "")

function(_vesmar_common target)
  target_compile_options(${target} PRIVATE ${VESMAR_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
  target_precompile_headers(${target} PRIVATE ${VESMAR_PCH_HEADERS})
endfunction()

# vesmar_add_library(NAME <name> SOURCES <files...> DEPENDS <targets...>)
# A static library; headers are included by their path from the project root.
function(vesmar_add_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPENDS})
  _vesmar_common(${A_NAME})
  set(VESMAR_LIBRARIES ${VESMAR_LIBRARIES} ${A_NAME} CACHE INTERNAL "")
endfunction()

# vesmar_add_program(NAME <name> SOURCES <files...> DEPENDS <targets...>)
function(vesmar_add_program)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPENDS})
  _vesmar_common(${A_NAME})
endfunction()

# vesmar_add_test(NAME <name> SOURCES <files...> DEPENDS <targets...> [LABELS ...] [TIMEOUT s])
# A GoogleTest program run by ctest. Every test runs headless (offscreen Qt platform) with
# its own temporary folder under the build tree.
function(vesmar_add_test)
  cmake_parse_arguments(A "" "NAME;TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPENDS} vesmar_testsupport GTest::gtest GTest::gmock)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  _vesmar_common(${A_NAME})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_test(NAME ${A_NAME} COMMAND ${A_NAME})
  set_tests_properties(${A_NAME} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    LABELS "${A_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VESMAR_TEST_TMP=${PROJECT_BINARY_DIR}/test-tmp;VESMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set(VESMAR_TESTS ${VESMAR_TESTS} ${A_NAME} CACHE INTERNAL "")
endfunction()

function(vesmar_print_summary)
  list(LENGTH VESMAR_LIBRARIES nlib)
  list(LENGTH VESMAR_TESTS ntest)
  message(STATUS "Vesmar ${PROJECT_VERSION}: Qt ${Qt6_VERSION}, SQLite ${SQLite3_VERSION}, "
                 "curl ${CURL_VERSION_STRING}, zlib ${ZLIB_VERSION_STRING}, ccache: ${VESMAR_CCACHE}")
  message(STATUS "Vesmar: ${nlib} libraries (${VESMAR_LIBRARIES}), ${ntest} test programs")
endfunction()

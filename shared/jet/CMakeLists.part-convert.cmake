# Value-to-text conversions (included by the engine's CMakeLists.txt).
list(APPEND JET_SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert.cpp)
list(APPEND JET_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/convert_test.cpp)

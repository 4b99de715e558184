list(APPEND JET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/reader_test.cpp
)

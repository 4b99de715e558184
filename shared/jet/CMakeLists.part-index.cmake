# Index pages, their maintenance, and long values on LVAL pages.
list(APPEND JET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/indexpage.cpp
)
list(APPEND JET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/indexcheck_test.cpp
)

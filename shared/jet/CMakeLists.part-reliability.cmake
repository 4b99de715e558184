# Journals, locks and write-time checks: what keeps a file whole under crashes and sharing.
list(APPEND JET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/writetest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/journal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/locking_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/writecheck_test.cpp
)

# Damaged and hostile input: every read ends in a jet::Error or a result.
list(APPEND JET_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/robustness_test.cpp)

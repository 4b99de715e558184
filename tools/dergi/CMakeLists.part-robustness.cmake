# Damaged and hostile input through the JSON dump and the DAO row sets.
list(APPEND DERGI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/robustness_dump_test.cpp)

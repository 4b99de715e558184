list(APPEND DERGI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/corpus_test.cpp)
list(APPEND DERGI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/interop_test.cpp)
list(APPEND DERGI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/writecommands_test.cpp)
# list, search and issues over a catalogue folder; help and exit codes.
list(APPEND DERGI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/catalogue_commands_test.cpp)

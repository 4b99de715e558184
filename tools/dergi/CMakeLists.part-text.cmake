# JSON and CSV text writers of the dergi tool (included by its CMakeLists.txt).
list(APPEND DERGI_TEXT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/json_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csv_text.cpp)
list(APPEND DERGI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/text_test.cpp)

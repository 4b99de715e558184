# Text comparison, the Like operator and text index keys.
list(APPEND JET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/collation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/like.cpp
  ${CMAKE_CURRENT_LIST_DIR}/indexkey.cpp
)
list(APPEND JET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/collation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/like_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/indexkey_test.cpp
)

list(APPEND JET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/newdb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newtable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pagebuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rowbuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/systemtables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tdefbuild.cpp
)
list(APPEND JET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/newdb_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/pagebuild_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/rowbuild_test.cpp
)

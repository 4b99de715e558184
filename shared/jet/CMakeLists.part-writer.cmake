list(APPEND JET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filelock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transaction.cpp
)

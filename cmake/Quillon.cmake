# The program's code is one static library, qln_core. Each folder of src/
# names its own sources in its CMakeLists.txt (qln_sources); the folders call
# one another both ways (Write mode reaches the speller, the speller redraws
# the document), so they are not libraries of their own: in one library the
# linker resolves any call among them, whatever the order. A new .cpp goes
# into its folder's list.
set(QLN_FOLDERS platform interchange screen menu document history editing files print settings
    speller thesaurus calculator dosexit commandline startup)

# A .cpp left out of its folder's list would silently not be built (a test
# file never run): the lists are checked against the folder when CMake runs.
function(qln_check_listed)
  file(GLOB _present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_file ${_present})
    if(NOT _file IN_LIST ARGN)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_file} is in none of its folder's lists: add it to "
                          "${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# qln_sources(FILE...): sources of the current folder, into the program's library.
function(qln_sources)
  qln_check_listed(${ARGN})
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(qln_core PRIVATE ${ARGN})
endfunction()

# qln_folder_tests(NAME FILE...): the unit tests of one folder, one GoogleTest
# executable linked with the core and the shared test support.
function(qln_folder_tests name)
  qln_check_listed(${ARGN})
  if(NOT ARGN)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_executable(test_${name} ${ARGN})
  target_link_libraries(test_${name} PRIVATE qln_test_support qln_core GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
endfunction()

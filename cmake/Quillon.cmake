# Each folder of src/ is one static library, qln_<folder>, made of every .cpp
# in it. The folders call one another in a ring (Write mode reaches the speller,
# the speller redraws the document), so the program and the tests link the whole
# set as one group: qln_core.
set(QLN_FOLDERS platform interchange screen menu document history editing files print settings
    speller thesaurus calculator dosexit commandline startup)

function(qln_folder_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A folder not yet written still gives a library, so the group links.
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${_empty} "")
    set(_sources ${_empty})
  endif()
  add_library(qln_${name} STATIC ${_sources})
  target_include_directories(qln_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# Unit tests of one folder: every .cpp in tests/<folder>/ is one GoogleTest
# executable linked with the core and the shared test support.
function(qln_folder_tests name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  target_link_libraries(test_${name} PRIVATE qln_test_support qln_core GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
endfunction()

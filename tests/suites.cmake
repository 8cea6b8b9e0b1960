# Run by CTest before it runs the tests: lists the test suites of one test program and adds one
# test per suite, which runs all of that suite's tests in one process (a sanitized test program
# takes longer to start than most of its tests take to run).
#   ZENTHA_TEST_PROGRAM  the program       ZENTHA_TEST_DIR  its working folder
execute_process(COMMAND "${ZENTHA_TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${ZENTHA_TEST_DIR}" OUTPUT_VARIABLE listing ERROR_VARIABLE errors
  RESULT_VARIABLE result TIMEOUT 120)
get_filename_component(program "${ZENTHA_TEST_PROGRAM}" NAME)
if(NOT result EQUAL 0)
  # A program that cannot list its tests is one failing test, with the reason in its output.
  add_test("${program}.NotListed" "${ZENTHA_TEST_PROGRAM}" --gtest_list_tests)
  set_tests_properties("${program}.NotListed" PROPERTIES WORKING_DIRECTORY "${ZENTHA_TEST_DIR}")
  return()
endif()
# The playthroughs start the whole program, with its globals, several times over: each of their
# tests runs in a process of its own, as a player's start is one.
set(one_process_each Playthrough)
# The suites that walk the whole gallery or play for a minute or more: they start first, before the
# playthrough's tests, so that on few cores none of them is left running alone at the end (CTest
# orders by cost; a fresh tree has no measured costs yet).
set(long_suites "^(LostClick|GalleryByHand|GalleryBadNumbers|GalleryMissingSections[A-Za-z]*|RefusalsByPlay[A-Za-z]*|GalleryPrefixes|GalleryShortContent|GalleryNamedValues|StoryNamedValues|SpyMain|FrameRates/CadetAnswers|PlayerFaults|PlayerNotices|InvestigationEvents|DamagedProfiles)$")
string(REPLACE "\n" ";" lines "${listing}")
set(each -1)
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot at the start of the line ("Suite." or "Prefix/Suite/0.  # ...");
  # its tests follow, indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(FIND one_process_each "${suite}" each)
    if(each EQUAL -1)
      add_test("${suite}" "${ZENTHA_TEST_PROGRAM}" "--gtest_filter=${suite}.*")
      set_tests_properties("${suite}" PROPERTIES WORKING_DIRECTORY "${ZENTHA_TEST_DIR}")
      if(suite MATCHES "${long_suites}")
        set_tests_properties("${suite}" PROPERTIES COST 2000)
      endif()
    endif()
  elseif(NOT each EQUAL -1 AND line MATCHES "^  ([A-Za-z0-9_/]+)")
    set(test "${suite}.${CMAKE_MATCH_1}")
    add_test("${test}" "${ZENTHA_TEST_PROGRAM}" "--gtest_filter=${test}")
    # The longest tests start first, so that on few cores none of them is left running alone at the
    # end (CTest orders by cost; a fresh tree has no measured costs yet).
    set_tests_properties("${test}" PROPERTIES WORKING_DIRECTORY "${ZENTHA_TEST_DIR}" COST 1000)
  endif()
endforeach()

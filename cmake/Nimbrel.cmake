# nb_library(<target> DEPS <targets...>)
# One static library per folder, built from every .cpp in the calling folder.
# A folder without sources yet gives an INTERFACE library so dependants still link.
function(nb_library target)
  cmake_parse_arguments(NB "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${NB_DEPS} PRIVATE ${NB_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${NB_DEPS} ${NB_PRIVATE_DEPS})
  endif()
endfunction()

# nb_test(<name> LIBS <targets...> [SOURCES <files...>])
# One GoogleTest executable per test folder; without SOURCES every *_test.cpp of the folder. Every
# suite links the test support library (tests/support).
function(nb_test name)
  cmake_parse_arguments(NB "" "" "LIBS;SOURCES" ${ARGN})
  if(NB_SOURCES)
    set(_srcs ${NB_SOURCES})
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${NB_LIBS} nb_test_support GTest::gtest GTest::gmock GTest::gtest_main
                                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    NB_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    NB_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  # Each suite's windows, registered messages and named events stay in a runtime folder of its
  # own, away from the user's programs and from suites running beside it.
  set(_env "NIMBREL_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/runtime")
  if(NB_SANITIZE)
    list(APPEND _env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${_env}")
endfunction()

# nb_bench(<name> LIBS <targets...> [DEPENDS <built files' targets...>] [DEFINES <NAME=value...>]):
# one Google Benchmark program from <name>.cpp, with the test support library, the fixtures folder
# (NB_FIXTURES) and the build folder (NB_BINARY_DIR). DEPENDS names targets whose outputs the
# program reads at run time (those not configured on this machine are left out); DEFINES passes
# their paths in.
function(nb_bench name)
  cmake_parse_arguments(NB "" "" "LIBS;DEPENDS;DEFINES" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${NB_LIBS} nb_test_support benchmark::benchmark Threads::Threads)
  target_compile_definitions(${name} PRIVATE NB_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                            NB_BINARY_DIR="${PROJECT_BINARY_DIR}" ${NB_DEFINES})
  foreach(_dep IN LISTS NB_DEPENDS)
    if(TARGET ${_dep})
      add_dependencies(${name} ${_dep})
    endif()
  endforeach()
endfunction()

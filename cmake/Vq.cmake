# Build helpers shared by every folder. Sources are picked up by folder, so a new
# module is a new file in the right folder and needs no edit here.

set(VQ_ROOT ${CMAKE_SOURCE_DIR})
set(VQ_WARNINGS -Wall -Wextra)
# GCC 12 reports false -Wrestrict overlaps inside std::string when optimising.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VQ_WARNINGS -Wno-restrict)
endif()

if(VQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VQ_SANITIZED=1)
endif()
if(VQ_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(VQ_SANITIZED=1 VQ_TSAN=1)
endif()
if(VQ_FUZZ)
  # Undefined behaviour stops the run as a find; line tables name the place.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()

# GoogleTest cases (Suite.Name as CTest names them) and scripted checks whose
# whole form runs long: they carry the label "long" as well. A plain run gives
# them their short form; scripts/long-checks.sh runs them whole (VQ_LONG=1).
# Scripted checks (add_test) carry the label in their own folder.
set(VQ_LONG_TESTS
  LostPlayerScheduled.IsRemovedAsWithoutTheSchedulerAndTheCharacterJoinsAgain)

# Where the tests' sample kits are kept once made.
set(VQ_KIT_CACHE ${CMAKE_BINARY_DIR}/kit-cache)

if(VQ_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# vq_library(NAME DIRS dir... [DEPS lib...] [EXCLUDE regex])
# A static library of every .cpp directly inside the listed folders.
function(vq_library)
  cmake_parse_arguments(A "" "NAME;EXCLUDE" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${VQ_ROOT} ${VQ_ROOT}/Source)
  target_compile_options(${A_NAME} PRIVATE ${VQ_WARNINGS})
  if(A_DEPS)
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  endif()
endfunction()

# vq_tests(DIR dir LABEL label LIBS lib... [EXTRA src...])
# Every *Test.cpp in the folder is an object library named after the file, and
# all of them are linked into one test program for the folder, so the folder's
# *Support.cpp (and EXTRA) files are compiled once and the whole libraries are
# linked once per folder, not once per file. The files' own CMakeLists may
# still give a file's target sources, include folders, definitions and
# libraries by its name. The thread stress programs (*StressTest.cpp, label
# "stress" too) and the crash-report programs (Crash*, Exceptions*, PlatCrash*,
# PlatException* and ErrorManager*, label "crash" too) stay programs of their
# own. Each GoogleTest case is a CTest test carrying the subsystem label.
function(vq_tests)
  if(NOT VQ_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "DIR;LABEL" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*Test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*Support.cpp)
  list(SORT tests)
  file(RELATIVE_PATH rel ${VQ_ROOT} ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR})
  string(MAKE_C_IDENTIFIER "tests_${rel}" group)
  string(REGEX REPLACE "_+$" "" group "${group}")
  set(libs ${A_LIBS} VqTestSupport VqTestMain GTest::gmock)
  set(supportlib "")
  if(support OR A_EXTRA)
    set(supportlib ${group}_support)
    add_library(${supportlib} OBJECT ${support} ${A_EXTRA})
    _vq_test_target(${supportlib} "${libs}")
  endif()
  set(members)
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    set(labels ${A_LABEL})
    if(name MATCHES "StressTest$")
      list(APPEND labels stress)
    endif()
    if(name MATCHES "^(Plat)?(Crash|Exception)|^ErrorManager")
      list(APPEND labels crash)
    endif()
    if(labels STREQUAL A_LABEL)
      add_library(${name} OBJECT ${t})
      _vq_test_target(${name} "${libs}")
      list(APPEND members ${name})
    else()
      add_executable(${name} ${t})
      _vq_test_target(${name} "${supportlib};${libs}")
      _vq_test_program(${name} "${labels}" "")
    endif()
  endforeach()
  if(members)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${group}_main.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// the folder's tests come from its object libraries\n")
    endif()
    add_executable(${group} ${stub})
    _vq_test_target(${group} "${supportlib};${members};${libs}")
    _vq_test_program(${group} "${A_LABEL}" "${members}")
    set_property(TARGET ${group} PROPERTY VQ_TEST_MEMBERS ${members})
    set_property(TARGET ${group} PROPERTY VQ_TEST_SUPPORT ${supportlib})
    # Runs once the folder's CMakeLists has given the files their extras.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _vq_tests_join [[${group}]])")
  endif()
endfunction()

function(_vq_test_target target libs)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  target_compile_options(${target} PRIVATE ${VQ_WARNINGS})
  target_include_directories(${target} PRIVATE ${VQ_ROOT}/tests)
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# The CTest side of a test program: its GoogleTest cases with their labels and
# environment. Each file joined into the program gets <file>_TESTS too (the
# program's whole list), for folders that set properties on a file's tests.
function(_vq_test_program target labels members)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
  # Labels and environment are lists: handed through the discovery they would
  # be split into separate properties, so a file read after the discovered
  # tests sets them on each one.
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  # What tests keep in the default folders (settings, logs, crash reports)
  # stays in the build tree, never in the user's folders: each test process
  # gets a root of its own below test-root, so tests running side by side
  # never share a lock file or a setting.
  # The sample kits they make come from the build's kit cache (tools/vqdata/kit/KitCache.h).
  set(env "VQ_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VQ_SOURCE_DIR=${VQ_ROOT};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VQ_TEST_ROOT_BASE=${CMAKE_BINARY_DIR}/test-root;VQ_KIT_CACHE=${VQ_KIT_CACHE}")
  string(CONCAT text
    "set(vq_long \"${VQ_LONG_TESTS}\")\n"
    "foreach(t IN LISTS ${target}_TESTS)\n"
    "  set(l \"${labels}\")\n"
    "  list(FIND vq_long \"\${t}\" at)\n"
    "  if(NOT at EQUAL -1)\n"
    "    list(APPEND l long)\n"
    "  endif()\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"\${l}\" ENVIRONMENT \"${env}\")\n"
    "endforeach()\n")
  foreach(m ${members})
    string(APPEND text "set(${m}_TESTS \${${target}_TESTS})\n")
  endforeach()
  file(WRITE ${props} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()

# A source the folder's CMakeLists gave to several of the joined files is
# compiled once, in the first of them; the shared support files see every
# include folder and definition the files were given.
function(_vq_tests_join group)
  get_target_property(members ${group} VQ_TEST_MEMBERS)
  get_target_property(supportlib ${group} VQ_TEST_SUPPORT)
  set(seen)
  if(supportlib)
    get_target_property(seen ${supportlib} SOURCES)
  endif()
  set(includes)
  set(defines)
  foreach(m ${members})
    get_target_property(srcs ${m} SOURCES)
    set(kept)
    foreach(s ${srcs})
      get_filename_component(s ${s} ABSOLUTE)
      if(NOT s IN_LIST seen)
        list(APPEND kept ${s})
        list(APPEND seen ${s})
      endif()
    endforeach()
    set_property(TARGET ${m} PROPERTY SOURCES ${kept})
    get_target_property(i ${m} INCLUDE_DIRECTORIES)
    get_target_property(d ${m} COMPILE_DEFINITIONS)
    if(i)
      list(APPEND includes ${i})
    endif()
    if(d)
      list(APPEND defines ${d})
    endif()
  endforeach()
  if(supportlib)
    list(REMOVE_DUPLICATES includes)
    list(REMOVE_DUPLICATES defines)
    set_property(TARGET ${supportlib} APPEND PROPERTY INCLUDE_DIRECTORIES ${includes})
    set_property(TARGET ${supportlib} APPEND PROPERTY COMPILE_DEFINITIONS ${defines})
  endif()
endfunction()

# vq_fuzzer(NAME name SOURCES src... LIBS lib... LABEL label [CORPUS dir])
# With VQ_FUZZ (clang) a libFuzzer program; otherwise a replay program that runs
# the seed corpus in <dir>/corpus (or the CORPUS folder of <dir>) as a
# regression test.
function(vq_fuzzer)
  cmake_parse_arguments(A "" "NAME;LABEL;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT A_CORPUS)
    set(A_CORPUS corpus)
  endif()
  set(target fuzz_${A_NAME})
  if(VQ_FUZZ)
    add_executable(${target} ${A_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${A_SOURCES} ${VQ_ROOT}/fuzz/FuzzReplayMain.cpp)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${target} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  if(VQ_TESTS AND NOT VQ_FUZZ)
    add_test(NAME fuzz_replay_${A_NAME}
      COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS})
    set_tests_properties(fuzz_replay_${A_NAME} PROPERTIES LABELS "fuzz;${A_LABEL}"
      ENVIRONMENT "VQ_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VQ_SOURCE_DIR=${VQ_ROOT};VHARUNE2_ROOT=${CMAKE_BINARY_DIR}/test-root;VQ_KIT_CACHE=${VQ_KIT_CACHE}")
  endif()
endfunction()

# vq_benchmark(NAME name SOURCES src... LIBS lib...)
function(vq_benchmark)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${A_NAME} ${A_SOURCES} ${VQ_ROOT}/bench/BenchRoot.cpp)
  target_compile_options(bench_${A_NAME} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(bench_${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(vq_add_subfolders)
  file(GLOB entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT entries)
  foreach(e ${entries})
    get_filename_component(d ${e} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# vq_kit_cache_code(TARGET target)
# Lists in the kit cache the static libraries the kit target is built from,
# itself and every one it links, directly or not: a cached kit is used only by
# programs built from these very files. Called once every target exists.
function(vq_kit_cache_code)
  cmake_parse_arguments(A "" "TARGET" "" ${ARGN})
  set(seen)
  set(todo ${A_TARGET})
  while(todo)
    list(POP_FRONT todo t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(NOT TARGET "${t}")
      continue()
    endif()
    get_target_property(real ${t} ALIASED_TARGET)
    if(real)
      set(t ${real})
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(imported OR NOT type STREQUAL "STATIC_LIBRARY" OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(lines "")
  foreach(t ${seen})
    string(APPEND lines "$<TARGET_FILE:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT ${VQ_KIT_CACHE}/kit-code CONTENT "${lines}")
endfunction()

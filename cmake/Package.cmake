# The card package. `cmake --build BUILD --target package` of a console
# build (VORPEX_CONSOLE) writes BUILD/vorpex.zip, the folder to copy to the
# root of the console's card:
#
#   vorpex/vorpex.gpe   the program (stripped)
#   vorpex/lng/*.lng    the languages
#   vorpex/skin/NAME/   the shipped skins (more are folders put in there)
#   vorpex/vorpex.vqa   the associations
#   vorpex/readme.txt   the buttons, the files, translating and skins
#                       (assets/readme.txt)
#
# It is the install tree without skin-template/, vorpex-check and
# vorpex-replay: those are for translators and skin authors on a computer and
# have no use on the card (`cmake --install` still lays them out), and with
# the readme.
#
# A desktop build's program cannot run on the console: there the same target
# writes BUILD/vorpex-desktop-preview.zip, the same folder with the desktop's
# program, which the tests unpack to check the packing.
#
# Nor can a console build made by a compiler of the newer ARM ABI (EABI:
# Debian's arm-linux-gnueabi-, say), which stands in for the console's own
# toolchains where they are missing: its program runs on ARM Linux 3.2 and
# newer with EABI, not on the console's Linux 2.4 with the old ABI. Wherever
# the compiler defines __ARM_EABI__, the target writes
# BUILD/vorpex-standin-eabi.zip, whose readme.txt says so on its first line.
#
# Included from the top-level CMakeLists.txt, this file adds the target (and
# the test package_contents); the target runs this same file as a script
# (cmake -P) to stage and zip.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: BUILD_DIR, SOURCE_DIR, STAGE, ZIP, CONFIG and STAND_IN are given
  # with -D.
  file(REMOVE_RECURSE "${STAGE}")
  file(REMOVE "${ZIP}")
  if(STAND_IN)
    # Left by a build of this folder before the stand-in was named so.
    file(REMOVE "${BUILD_DIR}/vorpex.zip")
  endif()
  set(config_args)
  if(CONFIG)
    set(config_args --config "${CONFIG}")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}/vorpex" --strip ${config_args}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Installing into ${STAGE} failed:\n${output}")
  endif()
  file(REMOVE_RECURSE "${STAGE}/vorpex/skin-template")
  # The checker of language files and skins and the replay tool, with its
  # sheet and contrast, run on the author's computer.
  file(REMOVE "${STAGE}/vorpex/vorpex-check" "${STAGE}/vorpex/vorpex-replay")
  configure_file("${SOURCE_DIR}/assets/readme.txt" "${STAGE}/vorpex/readme.txt" COPYONLY)
  if(STAND_IN)
    file(READ "${STAGE}/vorpex/readme.txt" readme)
    file(WRITE "${STAGE}/vorpex/readme.txt"
      "This build runs on ARM Linux 3.2 with EABI, not on the console.\n"
      "A compiler of the newer ARM ABI made it in place of the console's own, to\n"
      "test the console build. The console (Linux 2.4, the old ARM ABI) needs the\n"
      "vorpex.zip that its own toolchain makes: do not copy this folder to the card.\n"
      "\n${readme}")
  endif()

  # Files and empty folders, in a fixed order; the archive gets no entries
  # for the folders that hold files (unzipping makes them).
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/vorpex/*")
  list(SORT entries)
  set(listed "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${STAGE}/${entry}")
      file(GLOB inside "${STAGE}/${entry}/*")
      if(inside)
        continue()
      endif()
    endif()
    string(APPEND listed "${entry}\n")
  endforeach()
  file(WRITE "${STAGE}/files.txt" "${listed}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "--mtime=2000-01-01 00:00:00 UTC" --files-from=files.txt
    WORKING_DIRECTORY "${STAGE}"
    RESULT_VARIABLE result ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Zipping ${ZIP} failed:\n${output}")
  endif()
  message(STATUS "Package: ${ZIP}")
  return()
endif()

# Whether the compiler makes programs of the newer ARM ABI.
function(vorpex_compiler_makes_eabi result)
  include(CheckCXXSourceCompiles)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles("#ifndef __ARM_EABI__\n#error the old ARM ABI\n#endif\nint eabi;" VORPEX_ARM_EABI)
  set(${result} ${VORPEX_ARM_EABI} PARENT_SCOPE)
endfunction()

set(stand_in OFF)
if(VORPEX_CONSOLE)
  vorpex_compiler_makes_eabi(stand_in)
endif()
if(stand_in)
  set(VORPEX_PACKAGE_FILE "${CMAKE_BINARY_DIR}/vorpex-standin-eabi.zip")
  set(what "the card folder of a stand-in compiler's EABI program (not for the console)")
elseif(VORPEX_CONSOLE)
  set(VORPEX_PACKAGE_FILE "${CMAKE_BINARY_DIR}/vorpex.zip")
  set(what "the card folder")
else()
  set(VORPEX_PACKAGE_FILE "${CMAKE_BINARY_DIR}/vorpex-desktop-preview.zip")
  set(what "the folder with the desktop's program (not for the console)")
endif()
add_custom_target(package
  COMMAND "${CMAKE_COMMAND}" "-DBUILD_DIR=${CMAKE_BINARY_DIR}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DSTAGE=${CMAKE_BINARY_DIR}/package-stage" "-DZIP=${VORPEX_PACKAGE_FILE}" "-DCONFIG=$<CONFIG>"
          "-DSTAND_IN=${stand_in}" -P "${CMAKE_CURRENT_LIST_FILE}"
  BYPRODUCTS "${VORPEX_PACKAGE_FILE}"
  COMMENT "Packing ${what} into ${VORPEX_PACKAGE_FILE}"
  VERBATIM)
add_dependencies(package vorpex)
# The shipped skins are pictures the build draws.
if(TARGET vorpex_skins)
  add_dependencies(package vorpex_skins)
endif()

if(VORPEX_TESTS AND NOT VORPEX_CONSOLE AND EXISTS "${PROJECT_SOURCE_DIR}/tests/package/check_package.cmake")
  add_test(NAME package_contents
    COMMAND "${CMAKE_COMMAND}" "-DBUILD_DIR=${CMAKE_BINARY_DIR}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "-DZIP=${VORPEX_PACKAGE_FILE}" "-DCONFIG=$<CONFIG>"
            -P "${PROJECT_SOURCE_DIR}/tests/package/check_package.cmake")
  set_tests_properties(package_contents PROPERTIES TIMEOUT 600)
endif()

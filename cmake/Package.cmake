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
# It is the install tree without skin-template/ and vorpex-check: those are
# for translators and skin authors on a computer and have no use on the card
# (`cmake --install` still lays them out), and with the readme.
#
# A desktop build's program cannot run on the console: there the same target
# writes BUILD/vorpex-desktop-preview.zip, the same folder with the desktop's
# program, which the tests unpack to check the packing.
#
# Included from the top-level CMakeLists.txt, this file adds the target (and
# the test package_contents); the target runs this same file as a script
# (cmake -P) to stage and zip.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: BUILD_DIR, SOURCE_DIR, STAGE, ZIP and CONFIG are given with -D.
  file(REMOVE_RECURSE "${STAGE}")
  file(REMOVE "${ZIP}")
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
  # The checker of language files and skins runs on the author's computer.
  file(REMOVE "${STAGE}/vorpex/vorpex-check")
  configure_file("${SOURCE_DIR}/assets/readme.txt" "${STAGE}/vorpex/readme.txt" COPYONLY)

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

if(VORPEX_CONSOLE)
  set(VORPEX_PACKAGE_FILE "${CMAKE_BINARY_DIR}/vorpex.zip")
  set(what "the card folder")
else()
  set(VORPEX_PACKAGE_FILE "${CMAKE_BINARY_DIR}/vorpex-desktop-preview.zip")
  set(what "the folder with the desktop's program (not for the console)")
endif()
add_custom_target(package
  COMMAND "${CMAKE_COMMAND}" "-DBUILD_DIR=${CMAKE_BINARY_DIR}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DSTAGE=${CMAKE_BINARY_DIR}/package-stage" "-DZIP=${VORPEX_PACKAGE_FILE}" "-DCONFIG=$<CONFIG>"
          -P "${CMAKE_CURRENT_LIST_FILE}"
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

# Builds the package and checks that the zip holds exactly the card folder:
# vorpex/vorpex.gpe, vorpex/lng/<every shipped .lng>, the four pictures of
# every shipped skin in vorpex/skin/<name>/, vorpex/vorpex.vqa and
# vorpex/readme.txt, with the shipped files unchanged. CTest runs it on the
# desktop build (vorpex-desktop-preview.zip); scripts/cross-check on the
# console configuration built by Debian's EABI compiler
# (vorpex-standin-eabi.zip, whose readme.txt begins with a line saying where
# it runs, and whose program is an EABI one). A vorpex.zip's ARM program is
# one of the old ABI, the console's.
# Run by CTest: cmake -DBUILD_DIR=.. -DSOURCE_DIR=.. -DZIP=.. [-DCONFIG=..] -P check_package.cmake

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target package ${config_args}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building the package target failed:\n${output}")
endif()
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "The package target made no ${ZIP}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar tf "${ZIP}"
  RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing ${ZIP} failed:\n${error}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" found "${listing}")
list(SORT found)

file(GLOB languages RELATIVE "${SOURCE_DIR}/assets/lng" "${SOURCE_DIR}/assets/lng/*.lng")
if(NOT languages)
  message(FATAL_ERROR "No language files in ${SOURCE_DIR}/assets/lng")
endif()
set(expected vorpex/vorpex.gpe vorpex/vorpex.vqa vorpex/readme.txt)
foreach(language IN LISTS languages)
  list(APPEND expected "vorpex/lng/${language}")
endforeach()
# The shipped skins, drawn by the build from their sources in assets/skins/.
file(GLOB skins LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/assets/skins" "${SOURCE_DIR}/assets/skins/*")
set(skin_pairs)
foreach(skin IN LISTS skins)
  foreach(picture bg.png fonte.png icones.png outils.png)
    list(APPEND expected "vorpex/skin/${skin}/${picture}")
    list(APPEND skin_pairs "${BUILD_DIR}/assets/images/skins/${skin}/${picture}=vorpex/skin/${skin}/${picture}")
  endforeach()
endforeach()
list(SORT expected)

if(NOT found STREQUAL expected)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${found})
  set(extra ${found})
  list(REMOVE_ITEM extra ${expected})
  string(REPLACE ";" "\n  " found_text "${found}")
  message(FATAL_ERROR "${ZIP} does not hold exactly the card folder.\n"
    "Missing: ${missing}\nUnexpected: ${extra}\nHolds:\n  ${found_text}")
endif()

# The content: the shipped files as they are, a program, an empty skin folder.
set(unpacked "${BUILD_DIR}/package-check")
file(REMOVE_RECURSE "${unpacked}")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar xf "${ZIP}"
  WORKING_DIRECTORY "${unpacked}" RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Unpacking ${ZIP} failed:\n${error}")
endif()
get_filename_component(zip_name "${ZIP}" NAME)
set(stand_in_line "This build runs on ARM Linux 3.2 with EABI, not on the console.")
file(STRINGS "${unpacked}/vorpex/readme.txt" first_line LIMIT_COUNT 1)
if(zip_name STREQUAL "vorpex-standin-eabi.zip")
  if(NOT first_line STREQUAL stand_in_line)
    message(FATAL_ERROR "vorpex/readme.txt of ${zip_name} begins with '${first_line}', not '${stand_in_line}'")
  endif()
  # After its own lines, the shipped readme as it is.
  file(READ "${unpacked}/vorpex/readme.txt" readme)
  file(READ "${SOURCE_DIR}/assets/readme.txt" shipped_readme)
  string(FIND "${readme}" "\n\n${shipped_readme}" at)
  string(LENGTH "${readme}" readme_length)
  string(LENGTH "\n\n${shipped_readme}" tail_length)
  math(EXPR tail_at "${readme_length} - ${tail_length}")
  if(at LESS 0 OR NOT at EQUAL tail_at)
    message(FATAL_ERROR "vorpex/readme.txt of ${zip_name} does not end with ${SOURCE_DIR}/assets/readme.txt")
  endif()
  set(pairs)
else()
  set(pairs "${SOURCE_DIR}/assets/readme.txt=vorpex/readme.txt")
endif()
list(APPEND pairs "${SOURCE_DIR}/assets/vorpex.vqa=vorpex/vorpex.vqa" ${skin_pairs})
foreach(language IN LISTS languages)
  list(APPEND pairs "${SOURCE_DIR}/assets/lng/${language}=vorpex/lng/${language}")
endforeach()
foreach(pair IN LISTS pairs)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 shipped)
  list(GET pair 1 packed)
  file(SHA256 "${shipped}" want)
  file(SHA256 "${unpacked}/${packed}" got)
  if(NOT want STREQUAL got)
    message(FATAL_ERROR "${packed} in the package differs from ${shipped}")
  endif()
endforeach()
file(READ "${unpacked}/vorpex/vorpex.gpe" magic LIMIT 4 HEX)
if(NOT magic STREQUAL "7f454c46")
  message(FATAL_ERROR "vorpex/vorpex.gpe in the package is no ELF program")
endif()
# A 32-bit little-endian ARM program (machine 40 at byte 18) keeps its ABI's
# version in the top byte of its flags (byte 39): 0 for the old ABI, 5 for
# the EABI of today's compilers.
file(READ "${unpacked}/vorpex/vorpex.gpe" header LIMIT 40 HEX)
string(SUBSTRING "${header}" 8 4 class_and_order)
string(SUBSTRING "${header}" 36 4 machine)
string(SUBSTRING "${header}" 78 2 abi_version)
set(arm OFF)
if(class_and_order STREQUAL "0101" AND machine STREQUAL "2800")
  set(arm ON)
endif()
if(zip_name STREQUAL "vorpex-standin-eabi.zip" AND (NOT arm OR abi_version STREQUAL "00"))
  message(FATAL_ERROR "vorpex/vorpex.gpe of ${zip_name} is no ARM program of the EABI")
endif()
if(zip_name STREQUAL "vorpex.zip" AND (NOT arm OR NOT abi_version STREQUAL "00"))
  message(FATAL_ERROR "vorpex/vorpex.gpe of vorpex.zip is no ARM program of the old ABI (ABI version 0x${abi_version}): "
                      "a compiler of the EABI makes vorpex-standin-eabi.zip")
endif()
file(REMOVE_RECURSE "${unpacked}")
list(LENGTH found count)
message(STATUS "${ZIP}: the ${count} entries of the card folder")

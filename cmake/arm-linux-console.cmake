# Cross build for the console: an ARM Linux C/C++ compiler and the target's
# headers and libraries with SDL 1.2 and SDL_image 1.2.
#
#   cmake -S . -B build-console -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-console.cmake \
#         -DVORPEX_CROSS_PREFIX=arm-open2x-linux- -DVORPEX_CROSS_BIN=/opt/open2x/bin \
#         -DVORPEX_SYSROOT=/opt/open2x/sysroot
#   cmake --build build-console --target package
#
# Each setting can be given with -D or as an environment variable of the same
# name:
#   VORPEX_CROSS_PREFIX     prefix of the compiler's programs, ending in "-"
#                           (arm-open2x-linux-, arm-linux-gnueabi-,
#                           arm-linux-gnueabihf-); by default Debian's armel
#                           compiler, arm-linux-gnueabi-
#   VORPEX_CROSS_BIN        folder of those programs when they are not on PATH
#   VORPEX_SYSROOT          root of the target's usr/include and usr/lib (SDL,
#                           SDL_image, libpng); empty when the target's libraries
#                           live in the build machine's multiarch folders
#                           (/usr/lib/<prefix without "-">). scripts/deps makes
#                           one of Debian's armel packages
#   VORPEX_CROSS_FLAGS      processor flags for every compile and link; by default
#                           -mcpu=arm920t (the console's core), none for a
#                           hard-float (gnueabihf) compiler
#   VORPEX_PKG_CONFIG_PATH  extra folders of .pc files, searched before the
#                           sysroot's
#   VORPEX_STATIC           ON links the program wholly statically (SDL,
#                           SDL_image and the libraries below from their .a
#                           files, libstdc++ and the C library), as
#                           cmake/arm-console-gcc4.cmake does; OFF (the
#                           default here) links SDL and the C library
#                           dynamically and carries only the C++ runtime
#   VORPEX_STATIC_LIBS      with VORPEX_STATIC, what SDL and SDL_image need
#                           after them on the link line; by default
#                           -lpng -lz -lm -lpthread (add -ljpeg and others
#                           when the sysroot's SDL_image was built with them)
# The build is the console's (VORPEX_CONSOLE=ON) unless -DVORPEX_CONSOLE=OFF is
# given. Test programs run under qemu-arm when it is installed, on an ARM926
# (ARMv5TE, the oldest core that runs Debian's armel libraries) unless the
# compiler is a hard-float one.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

foreach(setting VORPEX_CROSS_PREFIX VORPEX_CROSS_BIN VORPEX_SYSROOT VORPEX_CROSS_FLAGS VORPEX_PKG_CONFIG_PATH
        VORPEX_STATIC VORPEX_STATIC_LIBS)
  if(NOT DEFINED ${setting} AND DEFINED ENV{${setting}})
    set(${setting} "$ENV{${setting}}")
  endif()
endforeach()
if(NOT VORPEX_CROSS_PREFIX)
  set(VORPEX_CROSS_PREFIX arm-linux-gnueabi-)
endif()
if(NOT DEFINED VORPEX_CROSS_FLAGS)
  if(VORPEX_CROSS_PREFIX MATCHES "gnueabihf-$")
    set(VORPEX_CROSS_FLAGS "")
  else()
    set(VORPEX_CROSS_FLAGS "-mcpu=arm920t")
  endif()
endif()
set(VORPEX_CROSS_PREFIX "${VORPEX_CROSS_PREFIX}" CACHE STRING "Prefix of the ARM compiler's programs, ending in -")
set(VORPEX_CROSS_BIN "${VORPEX_CROSS_BIN}" CACHE PATH "Folder of the ARM compiler's programs (empty: on PATH)")
set(VORPEX_SYSROOT "${VORPEX_SYSROOT}" CACHE PATH "Root of the console's headers and libraries (empty: multiarch folders)")
set(VORPEX_CROSS_FLAGS "${VORPEX_CROSS_FLAGS}" CACHE STRING "Processor flags of the console build")
set(VORPEX_PKG_CONFIG_PATH "${VORPEX_PKG_CONFIG_PATH}" CACHE STRING "Extra folders of .pc files, searched first")
if(NOT DEFINED VORPEX_STATIC_LIBS)
  set(VORPEX_STATIC_LIBS "-lpng -lz -lm -lpthread")
endif()
set(VORPEX_STATIC "${VORPEX_STATIC}" CACHE BOOL "Link the program wholly statically")
set(VORPEX_STATIC_LIBS "${VORPEX_STATIC_LIBS}" CACHE STRING "Libraries after SDL and SDL_image in a static link")
# The compiler checks run in projects of their own that read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
  VORPEX_CROSS_PREFIX VORPEX_CROSS_BIN VORPEX_SYSROOT VORPEX_CROSS_FLAGS VORPEX_PKG_CONFIG_PATH
  VORPEX_STATIC VORPEX_STATIC_LIBS)

set(VORPEX_CONSOLE ON CACHE BOOL "Build for the console (real clock register, no key translation, no scaling)")

if(VORPEX_CROSS_BIN)
  set(tool_path "${VORPEX_CROSS_BIN}/${VORPEX_CROSS_PREFIX}")
else()
  set(tool_path "${VORPEX_CROSS_PREFIX}")
endif()
set(CMAKE_C_COMPILER "${tool_path}gcc")
set(CMAKE_CXX_COMPILER "${tool_path}g++")
set(CMAKE_C_FLAGS_INIT "${VORPEX_CROSS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VORPEX_CROSS_FLAGS}")
if(VORPEX_STATIC)
  # Everything from the sysroot's .a files: the firmware needs no library
  # of the program's.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${VORPEX_CROSS_FLAGS} -static")
  # Set over the cache's copy, which only a first configure would take:
  # a changed VORPEX_STATIC_LIBS reaches a folder made before.
  set(CMAKE_CXX_STANDARD_LIBRARIES "${VORPEX_STATIC_LIBS}")
  set(CMAKE_C_STANDARD_LIBRARIES "${VORPEX_STATIC_LIBS}")
else()
  # A newer compiler's C++ runtime is newer than the firmware's: the
  # program carries its own.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${VORPEX_CROSS_FLAGS} -static-libstdc++ -static-libgcc")
endif()

string(REGEX REPLACE "-$" "" vorpex_triplet "${VORPEX_CROSS_PREFIX}")

# Programs (pkg-config, the image generator's compiler) come from the build
# machine; headers, libraries and packages from the target only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
if(VORPEX_SYSROOT)
  set(CMAKE_SYSROOT "${VORPEX_SYSROOT}")
  set(CMAKE_FIND_ROOT_PATH "${VORPEX_SYSROOT}")
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  set(pc_dirs
    "${VORPEX_SYSROOT}/usr/lib/${vorpex_triplet}/pkgconfig"
    "${VORPEX_SYSROOT}/usr/lib/pkgconfig"
    "${VORPEX_SYSROOT}/usr/share/pkgconfig"
    "${VORPEX_SYSROOT}/usr/local/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VORPEX_SYSROOT}")
  set(emulator_root "${VORPEX_SYSROOT}")
else()
  # Multiarch: the target's libraries sit in /usr/lib/<triplet>, which the
  # compiler and find_library search first; its C library in /usr/<triplet>.
  set(CMAKE_FIND_ROOT_PATH "/usr/${vorpex_triplet}")
  set(pc_dirs "/usr/lib/${vorpex_triplet}/pkgconfig" "/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(emulator_root "/usr/${vorpex_triplet}")
endif()
# pkg-config looks nowhere on the build machine.
string(REPLACE ";" ":" pc_libdir "${pc_dirs}")
string(REPLACE ";" ":" pc_path "${VORPEX_PKG_CONFIG_PATH}")
set(ENV{PKG_CONFIG_LIBDIR} "${pc_libdir}")
set(ENV{PKG_CONFIG_PATH} "${pc_path}")

find_program(VORPEX_QEMU_ARM qemu-arm)
if(VORPEX_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VORPEX_QEMU_ARM};-L;${emulator_root}")
  if(NOT VORPEX_CROSS_PREFIX MATCHES "gnueabihf-$")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu arm926)
  endif()
endif()

# Build for the console with its own compilers: the GCC 4.0 / 4.1 cross
# compilers of the console's homebrew toolchains, for the old ARM ABI, Linux
# 2.4 and glibc 2.3 (2.3.5, 2.3.6), with prefixes such as arm-open2x-linux-
# or arm-gp2x-linux-. The program is made for the console's ARM920T
# (-mcpu=arm920t), as C++98, and linked wholly statically: SDL, SDL_image,
# libpng, zlib, libstdc++ and the C library come from the sysroot's .a files,
# so that the firmware needs no library of the program's.
#
#   cmake -S . -B build-console -DCMAKE_TOOLCHAIN_FILE=cmake/arm-console-gcc4.cmake \
#         -DVORPEX_CROSS_BIN=/opt/open2x/gcc-4.1.1-glibc-2.3.6/bin \
#         -DVORPEX_SYSROOT=/opt/open2x/gcc-4.1.1-glibc-2.3.6/arm-open2x-linux \
#         -DVORPEX_HOST_CXX=c++
#   cmake --build build-console --target package
#
# The settings are those of cmake/arm-linux-console.cmake, which this file
# reads after setting its own defaults:
#   VORPEX_CROSS_PREFIX  arm-open2x-linux- (the compiler's prefix, ending in -)
#   VORPEX_CROSS_FLAGS   -mcpu=arm920t
#   VORPEX_STATIC        ON
#   VORPEX_STATIC_LIBS   -lpng -lz -lm -lpthread: what SDL and SDL_image need
#                        after them; add -ljpeg and others when the sysroot's
#                        SDL_image was built with them
# The sysroot needs the .a files of SDL 1.2 (built for the console's frame
# buffer), SDL_image 1.2, libpng and zlib, and their sdl.pc and SDL_image.pc
# (VORPEX_PKG_CONFIG_PATH names extra folders of .pc files).

# Given neither with -D nor in the environment, the defaults are this file's.
if(NOT VORPEX_CROSS_PREFIX AND NOT DEFINED ENV{VORPEX_CROSS_PREFIX})
  set(VORPEX_CROSS_PREFIX arm-open2x-linux-)
endif()
if(NOT DEFINED VORPEX_STATIC AND NOT DEFINED ENV{VORPEX_STATIC})
  set(VORPEX_STATIC ON)
endif()
# GCC 4.1 knows C++98 (with a little of TR1) and nothing later.
if(NOT DEFINED CMAKE_CXX_STANDARD)
  set(CMAKE_CXX_STANDARD 98)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/arm-linux-console.cmake")

// Whether the tests run under an emulator of another processor whose
// programs the build machine's kernel cannot start by itself (qemu-arm
// started by scripts/cross-check, which sets VORPEX_UNDER_EMULATION to the
// emulator's command line where it cannot register qemu-arm with the kernel
// for its run). There a test's process cannot start a program of the
// emulated processor by itself: the kernel does not know its format. A test that starts one of the build's programs
// does it through the emulator (program_command); a test whose program starts another one in turn is skipped with
// GTEST_SKIP() and a reason, and the script runs that program through the emulator instead.
#pragma once

#include <string>

bool under_emulation();
// The shell words that start the build's program at path: the path alone,
// or under emulation the emulator's command line and then the path. Every
// word is quoted.
std::string program_command(const std::string& path);

// Whether the tests run under an emulator of another processor (qemu-arm
// started by scripts/cross-check, which sets VORPEX_UNDER_EMULATION=1).
// There a test's process cannot start a program of the emulated processor by
// itself: the kernel of the build machine does not know its format. A test
// that must do so is skipped with GTEST_SKIP() and a reason, and the script
// runs that program through the emulator instead.
#pragma once

bool under_emulation();

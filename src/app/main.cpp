// Program entry: takes no arguments and reads no environment.
#include "app/program.h"

int main() { return run_program(); }

// Program entry: takes no arguments and reads no environment.
#include "app/shell.h"

int main() { return run_program(); }

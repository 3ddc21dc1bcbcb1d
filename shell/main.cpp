// The program entry of the kaleidoscope: reads no command line; the exit status is the run's.
#include "shell/program.h"

int main() {
    return runProgram();
}

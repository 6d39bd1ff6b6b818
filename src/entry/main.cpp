/*
 * Stores the command line, then runs the program with its full hooks.
 */
#include "entry/program.h"
#include "platform/core/command_line.h"

int main(int argc, char** argv) {
  paint::set_command_line(argc, argv);
  return paint::run_program(paint::program_start_hooks());
}

/*
 * Runs nbreg on the arguments after the program name; its result is the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/nbreg/nbreg_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return nbreg::RunNbreg(args, std::cout, std::cerr);
}

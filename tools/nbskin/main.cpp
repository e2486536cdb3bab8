/*
 * Hands the arguments after the program name to RunNbskin, prints both texts and returns its exit
 * code.
 */
#include <cstdio>

#include "tools/nbskin/nbskin_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const nbskin::CliResult result = nbskin::RunNbskin(args);
  std::fputs(result.out.c_str(), stdout);
  std::fputs(result.err.c_str(), stderr);
  return result.exitCode;
}

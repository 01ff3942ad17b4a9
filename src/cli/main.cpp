/*
 * Runs zrctl on the arguments after the program name, with the standard streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zr::cli::runZrctl(args, std::cout, std::cerr);
}

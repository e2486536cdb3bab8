// The nbreg command line. Exit status 0 ok, 1 error, 2 usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace nbreg {

// args without the program name, e.g. {"--root", "/tmp/dev", "get", "HKCU\\A", "Name"}.
int RunNbreg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace nbreg

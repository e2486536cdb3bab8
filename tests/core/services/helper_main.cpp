// Child program for the process tests:
//   hold <event name> <ms>   holds a named event for ms, then exits 0
//   sleep <ms>               sleeps, then exits 0
//   echo <host file> <args>  writes the rest of its command line to the file
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/named_event.h"
#include "platform/ipc/process.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string command = argv[1];
  if (command == "hold" && argc >= 4) {
    CNamedEvent event;
    event.Create(plat::Utf8ToWide(argv[2]).c_str());
    Sleep(static_cast<DWORD>(std::atoi(argv[3])));
    return 0;
  }
  if (command == "sleep" && argc >= 3) {
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return 0;
  }
  if (command == "echo" && argc >= 3) {
    std::ofstream out(argv[2], std::ios::trunc);
    out << plat::WideToUtf8(plat::JoinArguments(argc - 2, argv + 2));
    return 0;
  }
  return 2;
}

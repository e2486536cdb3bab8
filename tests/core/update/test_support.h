// Helpers shared by the update and wake-up tests: registry texts into the store, and the lines
// of a debug log file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/reg_text.h"

namespace nbtest {

// The lines of a UTF-16LE log file, each without its thread ids and time stamp.
inline std::vector<std::string> ReadLogLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned c = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (c == 0xFEFF || c == '\r') continue;
    if (c == '\n') {
      const size_t stamp = line.find(": ");
      lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
      line.clear();
    } else {
      line.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }
  return lines;
}

}  // namespace nbtest

// The suite's older namespace name, kept while tests written against it land.
namespace updtest = nbtest;

/*
 * Passes .reg text through the nbreg parser into the registry store; the body and file variants
 * complete their input and hand it to ApplyRegText.
 */
#include "tests/support/reg_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/nbreg/reg_file.h"

namespace nbtest {

void ApplyRegText(const std::string& text) {
  nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(text.begin(), text.end()));
  // A failed ASSERT leaves this function but not its caller, which runs on.
  ASSERT_TRUE(parsed.ok) << parsed.error << " at line " << parsed.errorLine;
  std::string error;
  ASSERT_TRUE(nbreg::ApplyRegChanges(parsed.changes, &error)) << error;
}

void ApplyRegBody(const std::string& body) {
  ApplyRegText("Windows Registry Editor Version 5.00\n\n" + body);
}

void ApplyRegFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  ApplyRegText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

}  // namespace nbtest

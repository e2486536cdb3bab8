// The .reg reader, and what it accepted written back: the text made from the parsed changes must
// parse into the same changes (the export's syntax is the import's).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/utf.h"
#include "tools/nbreg/reg_file.h"

namespace {

// Value changes do not write their key: they rely on the key line before them, so the order of the
// changes must be kept.
std::wstring WriteBack(const std::vector<nbreg::RegChange>& changes) {
  std::wstring text = L"Windows Registry Editor Version 5.00\n\n";
  for (const nbreg::RegChange& c : changes) {
    // A change on a root itself has an empty path and gets no trailing backslash.
    const std::wstring key =
        std::wstring(nbreg::RootName(c.root)) + (c.keyPath.empty() ? L"" : L"\\" + c.keyPath);
    switch (c.kind) {
      case nbreg::RegChange::Kind::kCreateKey:
        text += L"[" + key + L"]\n";
        break;
      case nbreg::RegChange::Kind::kDeleteKey:
        text += L"[-" + key + L"]\n";
        break;
      case nbreg::RegChange::Kind::kSetDword:
        text += nbreg::FormatValueLine(c.name, REG_DWORD, c.number, L"") + L"\n";
        break;
      case nbreg::RegChange::Kind::kSetString:
        text += nbreg::FormatValueLine(c.name, REG_SZ, 0, c.text) + L"\n";
        break;
      case nbreg::RegChange::Kind::kDeleteValue: {
        std::wstring line = nbreg::FormatValueLine(c.name, REG_SZ, 0, L"");
        // A deletion is written as a hyphen in place of the data: "Name"="" is cut to "Name"= and
        // becomes "Name"=-.
        line.resize(line.size() - 2);  // the empty text's quotes
        text += line + L"-\n";
        break;
      }
    }
  }
  return text;
}

// Compares every field, including those a kind does not use, so the parser must leave these the
// same on both passes.
bool Same(const nbreg::RegChange& a, const nbreg::RegChange& b) {
  return a.kind == b.kind && a.root == b.root && a.keyPath == b.keyPath && a.name == b.name &&
         a.number == b.number && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(data, data + size));
  // Refused input ends here; only accepted text has to survive the round trip.
  if (!parsed.ok) return 0;
  const std::string again = plat::WideToUtf8(WriteBack(parsed.changes));
  const nbreg::ParsedRegFile reread =
      nbreg::ParseRegFile(std::vector<std::uint8_t>(again.begin(), again.end()));
  // Equal sizes are required first, which also keeps the index below within both lists.
  if (!reread.ok || reread.changes.size() != parsed.changes.size()) std::abort();
  for (size_t i = 0; i < parsed.changes.size(); ++i)
    if (!Same(parsed.changes[i], reread.changes[i])) std::abort();
  return 0;
}

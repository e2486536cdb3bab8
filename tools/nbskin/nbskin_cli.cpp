/*
 * Turns the nbskin command line into one run of a verb and one CliResult. RunNbskin sorts the
 * arguments into options and plain ones, settles the device profile, then calls Dump for a skin
 * file or RunLocationVerb for a text or expression. Both ways go through UseScreen first, because
 * the skin code reads the screen from global state. Dump also sets the global device root and
 * debug log, and gets the parser's messages by reading that log back.
 */
#include "tools/nbskin/nbskin_cli.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/debug_log.h"
#include "core/nimbrel_options.h"
#include "platform/gdi/gdi.h"
#include "platform/ipc/thread.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/utf.h"
#include "platform/win/backend.h"
#include "skin/skin_dump.h"
#include "skin/skin_layout.h"
#include "tools/nbskin/nbskin_location.h"

namespace nbskin {

namespace {

constexpr char kUsage[] =
    "usage: nbskin dump FILE [--device qvga|vga|qvga-landscape|vga-landscape]\n"
    "       nbskin expand TEXT --location N [--device ...]\n"
    "       nbskin value NAME --location N [--device ...]\n";

// An empty problem gives the bare usage text; the exit code is 2 either way.
CliResult Usage(const std::string& problem) {
  CliResult r;
  r.exitCode = 2;
  r.err = (problem.empty() ? std::string() : "nbskin: " + problem + "\n") + kUsage;
  return r;
}

// The log lines of the run without their process, thread and time prefix.
std::string LogLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The log is UTF-16LE, so the raw bytes are converted as a whole before the text is cut at line
  // ends.
  const std::wstring text = plat::Utf16LeToWide(bytes.data(), bytes.size());
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    // "0x%08X:0x%08X yyyy/mm/dd hh:mm:ss: text"
    const size_t stamp = line.find(L": ", 30);
    // The stamp is 41 characters long, so its closing ": " sits at index 41. Searching from 30,
    // inside the date, passes over the ids, and the colons of the time are followed by digits. A
    // line without the mark is kept whole.
    if (stamp != std::wstring::npos) line.erase(0, stamp + 2);
    if (!line.empty()) out += plat::WideToUtf8(line) + "\n";
    start = end + 1;
  }
  return out;
}

// The screen of the device profile, for the skin values that depend on it.
void UseScreen(const plat::win::DeviceProfile& device) {
  plat::SetScreenMetrics(device.width, device.height, device.dpi);
  g_dpiX = 0;
  InitScreenDpi();
}

CliResult Dump(const std::string& fileArg, const plat::win::DeviceProfile& device) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(fileArg, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return Usage("cannot open " + fileArg);

  // The computer's own folders stand in for the device's, so that the skin's pages, pictures
  // and fonts resolve beside it.
  plat::SetDeviceRoot("/");
  UseScreen(device);

  // The process id in the folder name keeps the logs of two runs at the same time apart.
  const std::filesystem::path logFolder =
      std::filesystem::temp_directory_path() / ("nbskin-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(logFolder, ec);
  g_debugLog.SetPath(plat::Utf8ToWide(logFolder.string()).c_str());
  g_options.Debug = true;

  CliResult result;
  {
    // The layout lives in this block so that it is gone before the log is flushed and read; lines
    // logged while it is destroyed are then included.
    CSkinLayout layout(nullptr, 0, nullptr);
    if (!layout.SetSkinFile(plat::Utf8ToWide(file.string()).c_str(), false)) {
      std::filesystem::remove_all(logFolder, ec);
      return Usage(fileArg + " is not a skin file name (nbc, nbx, kvl, kvx or kvd)");
    }
    const RECT rect{0, 0, device.width, device.height};
    const bool loaded = layout.LoadSkin(rect, g_isHighDpi, false, false, false);
    // Taken whether or not the skin loaded, so a failed load still prints what was parsed.
    result.out = plat::WideToUtf8(DumpSkinLayout(&layout));
    result.exitCode = loaded ? 0 : 1;
  }
  // Order matters: flush, read the file into the result, and only then delete its folder.
  g_debugLog.Flush(5000);
  g_options.Debug = false;
  result.err = LogLines(plat::DevicePathToHost(g_debugLog.GetPath()));
  std::filesystem::remove_all(logFolder, ec);
  return result;
}

// "--location N": a whole decimal number of at most 3 digits.
bool ParseLocation(const std::string& text, int* index) {
  // Three digits keep n at 999 or less, so the sum cannot overflow. "012" goes through 0, 1 and
  // 12; "-1" fails at its sign. On failure *index is left alone.
  if (text.empty() || text.size() > 3) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *index = n;
  return true;
}

}  // namespace

CliResult RunNbskin(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("");
  // The environment gives the default screen; a --device option replaces it, and the last one
  // given wins.
  std::string device = std::getenv("NIMBREL_DEVICE") ? std::getenv("NIMBREL_DEVICE") : "qvga";
  std::string location;
  bool hasLocation = false;
  std::vector<std::string> rest;
  for (size_t i = 1; i < args.size(); ++i) {
    // An option in last place has no value to take and falls through to rest. "dump a.nbc
    // --device" thus ends with two plain arguments and a usage error.
    if (args[i] == "--device" && i + 1 < args.size()) {
      device = args[++i];
    } else if (args[i].rfind("--device=", 0) == 0) {
      device = args[i].substr(9);
    } else if (args[i] == "--location" && i + 1 < args.size()) {
      location = args[++i];
      hasLocation = true;
    } else if (args[i].rfind("--location=", 0) == 0) {
      location = args[i].substr(11);
      hasLocation = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  plat::win::DeviceProfile profile;
  // Checked before the verb, so an unknown device is reported first when both are wrong.
  if (!plat::win::DeviceProfileByName(plat::Utf8ToWide(device), &profile))
    return Usage("unknown device " + device);
  const std::string& verb = args[0];
  if (verb == "dump") return rest.size() == 1 ? Dump(rest[0], profile) : Usage("dump takes one FILE");
  if (verb != "expand" && verb != "value") return Usage("unknown verb " + verb);
  if (rest.size() != 1) return Usage(verb + (verb == "expand" ? " takes one TEXT" : " takes one NAME"));
  int index = 0;
  if (!hasLocation || !ParseLocation(location, &index))
    return Usage(verb + " needs --location N (a location of the device, counted from 0)");
  UseScreen(profile);
  return RunLocationVerb(verb == "expand" ? LocationVerb::Expand : LocationVerb::Value, rest[0], index);
}

}  // namespace nbskin

#include "shell/command_line.h"

#include <string>

#include "core/connection_state.h"
#include "core/nb_paths.h"
#include "core/shell_state.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "shell/view_list.h"

int g_cmdLineLocation = -1;
int g_cmdLineViewKind = -1;
int g_cmdLineItem = -1;
CSharedString g_cmdLineSkin;

namespace {

// The candidate as given, else in the Skins folder, else in its 47002 folder; empty when none
// of them exists.
std::wstring FindSkin(const std::wstring& candidate) {
  if (PathExists(candidate.c_str())) return candidate;
  std::wstring path = plat::FormatString(L"%s\\%s\\%s", g_paths.InstallPath, L"Skins", candidate.c_str());
  if (PathExists(path.c_str())) return path;
  path = plat::FormatString(L"%s\\%s\\%s\\%s", g_paths.InstallPath, L"Skins", L"47002", candidate.c_str());
  if (PathExists(path.c_str())) return path;
  return std::wstring();
}

}  // namespace

CommandLineRequest ParseCommandLine(const wchar_t* commandLine) {
  CommandLineRequest request;
  const std::wstring line = commandLine != nullptr ? commandLine : L"";
  const std::wstring trimmed(plat::TrimSpace(line));
  const int numbers =
      plat::ScanW(trimmed.c_str(), L"%d %d %d", &request.location, &request.viewKind, &request.item);
  if (numbers != 1) return request;
  // The text after each blank in turn; a path that holds blanks of its own is found whole first.
  std::wstring recorded;
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] != L' ') continue;
    recorded = line.substr(i + 1);
    const std::wstring found = FindSkin(recorded);
    if (!found.empty()) {
      recorded = found;
      break;
    }
  }
  request.skin = recorded.c_str();
  return request;
}

void SetCommandLineRequest(const CommandLineRequest& request) {
  g_cmdLineLocation = request.location;
  g_cmdLineViewKind = request.viewKind;
  g_cmdLineItem = request.item;
  g_cmdLineSkin = request.skin;
}

void ApplyCommandLineView() {
  if (g_cmdLineViewKind > -1) {
    g_curView = GetTabIndex(g_cmdLineViewKind, g_cmdLineItem);
    g_cmdLineViewKind = -1;
  }
  if (g_cmdLineItem > -1) {
    g_curItem = g_cmdLineItem;
    g_cmdLineItem = -1;
  }
}

/*
 * Turns a tap on a skin object into an action. ObjectHasBeenPressed walks a layout under its lock,
 * goes down into sub-view children and active branches, and hands the command it finds to
 * HandleCustomCommand. That function tries the whole text as a file, then as a file of the skin
 * folder, then as a program with arguments. The first step that succeeds ends the search.
 */
#include "skin/skin_commands.h"

#include <vector>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/processes.h"
#include "platform/ipc/process.h"
#include "platform/sys/files.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_conditional.h"
#include "skin/skin_object_subview.h"
#include "skin/skin_tokens.h"

namespace {

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A token is recognised by "#" alone, so a plain file name that contains "#" counts as holding
// one.
bool HoldsToken(const std::wstring& text) { return text.find(L'#') != std::wstring::npos; }

// A null folder becomes empty text, because building a std::wstring from a null pointer is
// undefined.
std::wstring Folder(const wchar_t* folder) { return folder ? folder : L""; }

// The program where we look for programs: a full device path as written, else the install
// folders.
std::wstring FindProgram(const std::wstring& program) {
  // A path that starts with a backslash is not searched for further when it is no file. An empty
  // program, as from a leading blank, yields the install folder itself, which IsFile rejects.
  if (!program.empty() && program[0] == L'\\') return IsFile(program) ? program : std::wstring();
  for (const wchar_t* folder : {g_paths.InstallPath, g_paths.InstallMainMemoryPath}) {
    if (!folder || !*folder) continue;
    const std::wstring candidate = Folder(folder) + L"\\" + program;
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

// The arguments as written, split at blanks, each expanded; joined as quoted arguments.
std::wstring ArgumentLine(const std::wstring& written, const SkinArgumentExpander& expand) {
  std::wstring line;
  // Splitting comes before expanding, so a token value with blanks, such as "New York", stays one
  // argument.
  for (const std::wstring& argument : plat::SplitArguments(written)) {
    if (!line.empty()) line += L' ';
    line += plat::QuoteArgument(expand ? expand(argument) : argument);
  }
  return line;
}

}  // namespace

bool HandleCustomCommand(CSkinLayout* layout, const wchar_t* command, const SkinArgumentExpander& expand,
                         bool alsoAncestors) {
  if (!layout || !command || !*command) return false;
  const std::wstring text(command);
  if (!HoldsToken(text) && IsFile(text)) return LaunchApplication(text.c_str(), L"", false);
  {
    // ObjectHasBeenPressed already holds this lock when it calls here, so the lock has to be
    // re-entrant.
    CAutoLock lock(layout->m_lock);
    Log(L"HandleCustomCommand %s", command);
    if (!HoldsToken(text)) {
      const std::wstring folder = Folder(layout->m_skinFolder.GetBuffer());
      for (const std::wstring& candidate :
           {folder + text, folder + L"47002\\" + text, folder + L"47001\\" + text}) {
        if (!IsFile(candidate)) continue;
        if (layout->SetSkinFile(candidate.c_str(), alsoAncestors)) return true;
        return LaunchApplication(candidate.c_str(), L"", false);
      }
    }
  }
  // A program and its arguments, split at each blank in turn.
  for (size_t split = text.find(L' ');; split = text.find(L' ', split + 1)) {
    // For "\My Files\a.exe x y" the program parts tried are "\My", then "\My Files\a.exe", which
    // leaves "x y" as arguments. The shortest part that is a file wins.
    const std::wstring program = text.substr(0, split);
    if (HoldsToken(program)) {
      Log(L"HandleCustomCommand - refused: the program part holds a token - %s", program.c_str());
    } else if (const std::wstring found = FindProgram(program); !found.empty()) {
      const std::wstring written = split == std::wstring::npos ? std::wstring() : text.substr(split + 1);
      return LaunchApplication(found.c_str(), ArgumentLine(written, expand).c_str(), false);
    }
    // Leaving here keeps the loop step from running on npos, where split + 1 wraps to 0 and the
    // search would start over.
    if (split == std::wstring::npos) break;
  }
  return false;
}

bool ObjectHasBeenPressed(CSkinLayout* layout, int index) {
  if (!layout || index < 0 || layout->m_objects.empty()) return false;
  CAutoLock lock(layout->m_lock);
  for (auto& slot : layout->m_objects) {
    CSkinObject* o = slot.get();
    if (!o || !o->HasObjectIndex(index)) continue;
    if (o->GetType() == kSkinKindSubViewWithTouch) {
      auto* touch = static_cast<CSkinObjectSubViewWithTouch*>(o);
      // The child layout goes first; the object's own command runs only when nothing in the child
      // handled the index.
      if (touch->m_child && ObjectHasBeenPressed(touch->m_child.get(), index)) return true;
      const SkinArgumentExpander expand = [touch](const std::wstring& argument) {
        return touch->ExpandArgument(argument);
      };
      if (HandleCustomCommand(layout, touch->m_command.GetBuffer(), expand, true)) return true;
      continue;
    }
    if (o->GetType() == kSkinKindConditional) {
      // ActiveBranch may give null, which the check at the top of this function turns into false.
      if (ObjectHasBeenPressed(static_cast<CSkinObjectConditional*>(o)->ActiveBranch(), index)) return true;
      continue;
    }
    Log(L"ObjectHasBeenPressed - unable to handle type %d", o->GetType());
    return false;
  }
  return false;
}

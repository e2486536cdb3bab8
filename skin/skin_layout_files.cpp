// CSkinLayout: skin file names, folders, fonts and loading.
#include <cwchar>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "skin/skin_fonts.h"
#include "skin/skin_layout.h"
#include "skin/skin_status_icon.h"

// Null clears only the file name and leaves the folder and the loaded flag. True means the name
// was acceptable, even if nothing changed.
bool CSkinLayout::SetSkinFile(const wchar_t* name, bool alsoAncestors) {
  CAutoLock lock(m_lock);
  if (!name) {
    m_skinFile.Release();
    return false;
  }
  const wchar_t* dot = std::wcsrchr(name, L'.');
  if (dot && dot - name >= 1) {
    const wchar_t* ext = dot + 1;
    if (!std::wcsstr(ext, L"nbc") && !std::wcsstr(ext, L"nbx") && !std::wcsstr(ext, L"kvl") &&
        !std::wcsstr(ext, L"kvx") && !std::wcsstr(ext, L"kvd"))
      return false;
  }
  // At least two characters must precede the last dot: "ab.nbc" passes, "a.nbc" does not.
  if (!dot || dot - name < 2) return false;
  // A bare "day.nbc" leaves a current full path ending in it untouched, so the layout stays
  // loaded. The upward call sits inside this test, so it also stops at the first ancestor that
  // already has the name.
  if (!std::wcsstr(m_skinFile, name)) {
    m_skinFile = name;
    m_loaded = 0;
    m_skinFolder.Release();
    if (alsoAncestors && !IsTop()) m_parent->SetSkinFile(name, true);
  }
  return true;
}

bool CSkinLayout::SetSkinDirectory(const wchar_t* text) {
  CAutoLock lock(m_lock);
  if (!text) {
    m_skinFolder.Release();
    return false;
  }
  m_skinFolder = text;
  return true;
}

bool CSkinLayout::SetSkinDirectoryFromFile(const wchar_t* fileName) {
  CAutoLock lock(m_lock);
  if (!fileName) return false;
  if (!m_skinFolder.IsEmpty() && IsTop()) {
    LeaveSkinFonts(this);
    m_skinFolder.Release();
  }
  const wchar_t* separator = nullptr;
  // Starts at the second character, so a separator in first place does not count; testing
  // *fileName keeps an empty name from being read past its end.
  for (const wchar_t* p = fileName + 1; *fileName && *p; ++p)
    if (*p == L'\\' || *p == L'/') separator = p;
  if (!separator) {
    m_skinFolder = fileName;
    return false;
  }
  m_skinFolder.Release();
  // The added 1 keeps the separator: in "C:\s\a.nbc" it is at offset 4, so five characters are
  // copied.
  m_skinFolder.Init(fileName, static_cast<int>(separator - fileName) + 1);
  return true;
}

bool CSkinLayout::LoadSkin(const RECT& rect, bool highRes, bool debugObjects, bool debugTextPositions,
                           bool debugExtra) {
  CAutoLock lock(m_lock);
  const bool top = IsTop();
  if (top) Log(L"Loading %s", m_skinFile.GetBuffer());
  DeleteObjects();
  m_loadDebugObjects = debugObjects ? 1 : 0;
  m_loadDebugTextPositions = debugTextPositions ? 1 : 0;
  m_loadDebugExtra = debugExtra ? 1 : 0;
  // Stored before parsing, so that GetRootSize already answers with this load's size while the
  // file is read.
  m_loadWidth = rect.right - rect.left;
  m_loadHeight = rect.bottom - rect.top;
  if (m_skinFile.IsEmpty()) return false;
  // A nested layout normally has its parent's folder and skips this. For a top layout the folder
  // must be known before the fonts are taken below.
  if (m_skinFolder.IsEmpty()) {
    SetSkinDirectoryFromFile(m_skinFile);
    if (top) UpdateStatusIconLayoutAroundSkinLoad(true);
  }
  // Registers the folder's fonts only when no layout uses them yet; a top layout that used
  // another folder lets go of it here.
  if (top) TakeSkinFonts(this, m_skinFolder);
  RECT parentRect = rect;
  bool screenHighRes = highRes;
  const bool parsed = ParseSkinFile(m_skinFile, parentRect, screenHighRes);
  if (parsed) {
    m_loaded = 1;
    if (top) UpdateStatusIconLayoutAroundSkinLoad(false);
  }
  return parsed;
}

// CSkinLayout: one parsed skin file or one nested block of a skin (the top layout of a custom
// view, a page of a nested window, the child of a sub-view, a branch of a conditional). Layouts
// form a tree through their parent link; the top layout is its own parent. A layout owns its
// objects and its nested windows (which own their pages) and keeps what its keyword lines
// declared. Flags and choices that a nested block declares are copied up to the top, so that
// the top layout knows what the whole skin uses (a clock, a home selection, a settings command,
// units).
//
// Threads: layouts are parsed and painted on the UI thread only. Every operation takes the
// layout's own re-entrant lock; the tree queries and ancestor setters run inside a parse, under
// the lock of the layout being parsed. Painting takes the layout lock before g_csLocations.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/shared_string.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/critical_section.h"
#include "platform/types.h"

class CSkinLoadBudget;
class CSkinObject;
class CSkinObjectNested;

class CSkinLayout {
 public:
  // parent null: a top layout (its own parent). With a parent the parent's skin folder is
  // copied. skinLine is the line of the block that made the layout (not kept).
  CSkinLayout(CSkinLayout* parent, int skinLine, CSkinObject* owningObject);
  ~CSkinLayout();
  CSkinLayout(const CSkinLayout&) = delete;
  CSkinLayout& operator=(const CSkinLayout&) = delete;

  // Clear; the file name, the folder and the fonts of the folder stay.
  void Reset();
  // Texts, objects, nested windows, flags, units (a top layout takes the user's units) and
  // settings back to their empty values.
  void Clear();
  // Nested windows first (a page that a conditional branch added to an ancestor's window keeps
  // a link to that branch), then the objects; content height, ;HIDPI and the flag of the
  // resolution at load are cleared.
  void DeleteObjects();

  // Files and folders (skin_layout_files.cpp).
  // Only names whose extension holds "nbc", "nbx", "kvl", "kvx" or "kvd" (case-sensitive). A
  // name that the current file name contains changes nothing; otherwise the name replaces it,
  // the layout becomes not loaded and its folder empty (with alsoAncestors up to the top).
  bool SetSkinFile(const wchar_t* name, bool alsoAncestors);
  bool SetSkinDirectory(const wchar_t* text);
  // The folder: the file name up to and including its last separator ('\' or '/'); without one
  // the whole name (and false). A top layout first lets go of the fonts of its old folder.
  bool SetSkinDirectoryFromFile(const wchar_t* fileName);
  // Deletes the objects, stores the debug arguments and the rectangle's size, derives the folder
  // (a top layout then takes the fonts of its folder), parses the file. True when it yielded an
  // object.
  bool LoadSkin(const RECT& rect, bool highRes, bool debugObjects, bool debugTextPositions, bool debugExtra);
  // Parses the file as UTF-16LE, and when that yields no object again as 8-bit text
  // (skin_parser.cpp).
  bool ParseSkinFile(const wchar_t* path, RECT& parentRect, bool& highRes);

  // Tree queries.
  bool IsTop() const { return m_parent == this || m_parent == nullptr; }
  CSkinLayout* GetRoot();
  int GetDepth() const;
  // The declared size of the nearest layout (this one first) whose declared width is 0 or more,
  // else the top layout's; -1 and 0 when nothing is declared.
  void GetReferenceSize(int* width, int* height) const;
  // The top layout's load size.
  void GetRootSize(int* width, int* height) const;
  int GetRootTemperatureUnits() const;
  int GetRootPressureUnits() const;
  int GetRootSpeedUnits() const;
  int GetRootDistanceUnits() const;
  int GetRootElevationUnits() const;
  // Declared height raised to every nested window's bottom and to the bottom of its pages
  // (computed once and cached).
  int GetContentHeight();

  // Setters that store on this layout and every ancestor.
  void SetDeepestNesting(int depth);  // the largest depth wins
  void SetTemperatureUnits(int units);
  void SetPressureUnits(int units);
  void SetSpeedUnits(int units);
  void SetDistanceUnits(int units);
  void SetElevationUnits(int units);
  void MarkSettingsCommand();
  void MarkHomeSelection();
  void MarkShowsClock();
  void ClearIconSetChoice();

  // Declared size from ";WIDTH" and ";HEIGHT": the numbers as written are kept, and the
  // device values recomputed from them whenever ;HIDPI is set, so that the order of the three
  // keywords does not matter.
  void DeclareWidth(int value, bool highRes);
  void DeclareHeight(int value, bool highRes);
  void DeclareHidpi(bool highRes);

  // Nested windows.
  CSkinObjectNested* FindNestedWindow(int id);  // this layout, then its ancestors
  CSkinObjectNested* AddNestedWindow(int id, int skinLine);
  bool SelectNestedPage(int windowId, int pageIndex);
  // An object of this layout answers to the index (CSkinObject::HasObjectIndex).
  bool AnyObjectAccepts(int index);

  // Keypad focus between touch objects (skin_focus_walk.cpp), through sub-view children and the
  // active branches of conditionals; only objects within the last painted rectangle count.
  // The first (forward) or last touch object; -1 for none.
  int FindEdgeTouchObject(bool forward);
  // The touch object after (forward) or before the one of that object index, not leaving the
  // run of objects it sits in; an index below 0 gives the edge; -1 for none.
  int FindNextTouchObject(int index, bool forward);

  // The debug switches in effect: the LoadSkin argument or the keyword.
  bool DebugObjects() const { return m_loadDebugObjects || m_debugObjects; }
  bool DebugTextPositions() const { return m_loadDebugTextPositions || m_debugTextPositions; }
  bool DebugExtra() const { return m_loadDebugExtra || m_debugExtra; }

  CSharedString m_skinFile;    // full path (a page: skin folder + the page line)
  CSharedString m_skinFolder;  // with its trailing separator; empty until derived
  int m_declaredWidth = -1;    // device pixels; -1 not declared
  int m_declaredHeight = 0;    // device pixels; 0 not declared
  int m_contentHeight = -1;    // cache of GetContentHeight; -1 not computed
  int m_loadWidth = 0;
  int m_loadHeight = 0;
  BYTE m_highResAtLoad = 0;  // screen flag of the last successful parse
  BYTE m_hidpi = 0;          // values are given in high-resolution pixels
  CSharedString m_title;
  CSharedString m_heading1;
  CSharedString m_heading2;
  CSharedString m_iconName;
  CSharedString m_iconNameVga;
  int m_iconId = 0;
  CRITICAL_SECTION m_lock;
  BYTE m_loaded = 0;
  CSkinLayout* m_parent;
  CSkinObject* m_owningObject;  // the conditional whose branch this is, else none
  RECT m_lastRect{0, 0, 0, 0};
  // From ";DEBUGOBJ", ";DEBUGTO", ";DEBUGEX" (";DEBUG" sets the first two).
  BYTE m_debugObjects = 0;
  BYTE m_debugTextPositions = 0;
  BYTE m_debugExtra = 0;
  // The arguments of the last LoadSkin, compared by the painter's reload test.
  BYTE m_loadDebugObjects = 0;
  BYTE m_loadDebugTextPositions = 0;
  BYTE m_loadDebugExtra = 0;
  int m_deepestNesting = 0;
  BYTE m_iconSetChoiceOffered = 1;
  BYTE m_settingsCommandPresent = 0;
  BYTE m_homeSelectionPresent = 0;
  BYTE m_showsClock = 0;
  BYTE m_headingBar = 1;
  int m_temperatureUnits = 0;
  int m_pressureUnits = 0;
  int m_speedUnits = 0;
  int m_distanceUnits = 0;
  int m_elevationUnits = 0;
  std::vector<std::unique_ptr<CSkinObject>> m_objects;  // slots; null entries are empty slots
  std::vector<std::unique_ptr<CSkinObjectNested>> m_nestedWindows;
  CSharedString m_backgroundImage;  // pages: the tab image drawn behind the page
  int m_backgroundX = 0;
  int m_backgroundY = 0;
  int m_backgroundWidth = 0;
  int m_backgroundHeight = 0;
  // The numbers of ";WIDTH" and ";HEIGHT" as written, when given.
  std::optional<int> m_writtenWidth;
  std::optional<int> m_writtenHeight;
  // Set on the top layout while a load runs, shared by everything loaded inside it.
  CSkinLoadBudget* m_loadBudget = nullptr;

 private:
  void ApplyDeclaredSize(bool highRes);
};

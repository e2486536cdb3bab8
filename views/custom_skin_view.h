// What the shell asks of a custom view beyond the 56 operations of CNBConsoleView: the skin file
// it shows and taking over a skin handed over by a second start of the program. Every custom view
// class (the placeholder until the skin view exists) implements it; UI thread only.
#pragma once

#include "platform/types.h"

class CNBConsoleView;

class INBCustomSkinView {
 public:
  virtual ~INBCustomSkinView() = default;
  // The view's own skin file, given when the view list is built.
  virtual void SetSkinPath(const wchar_t* path) = 0;
  virtual const wchar_t* GetSkinPath() const = 0;
  // The view has made its top skin layout (it does so when it first loads its skin).
  virtual bool HasSkinLayout() const = 0;
  // The layout takes the file (no parent) and loads it for the view rectangle.
  virtual void LoadSkinFile(const wchar_t* path, const RECT& viewRect, bool highDpi) = 0;
};

// Null for a view that is not a custom view.
INBCustomSkinView* AsCustomSkinView(CNBConsoleView* view);

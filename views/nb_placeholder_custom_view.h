// CNBPlaceholderCustomView: the custom view until the skin view exists. It holds its skin file
// and answers the shell's custom-view questions; it paints its label and the skin file's name.
// Its "layout" is the file it was last told to load: it exists once the view generated its cache.
#pragma once

#include "core/shared_string.h"
#include "views/custom_skin_view.h"
#include "views/nb_placeholder_view.h"

class CNBPlaceholderCustomView : public CNBPlaceholderView, public INBCustomSkinView {
 public:
  CNBPlaceholderCustomView();

  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  // Without a location: whether the skin file exists.
  bool HasContent(CWeatherForecast* location, int index) override;

  void SetSkinPath(const wchar_t* path) override;
  const wchar_t* GetSkinPath() const override;
  bool HasSkinLayout() const override;
  void LoadSkinFile(const wchar_t* path, const RECT& viewRect, bool highDpi) override;

  // The file the layout shows (empty before the first load).
  const wchar_t* GetLoadedSkinFile() const { return m_loadedSkin; }

 protected:
  CSharedString Caption() override;

 private:
  CSharedString m_skinPath;
  CSharedString m_loadedSkin;
  bool m_hasLayout = false;
};

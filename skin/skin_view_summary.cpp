/*
 * Expands a skin's two heading templates into a title and a subtitle, using one record, one moment
 * and one day or night state for both lines.
 */
#include "skin/skin_view_summary.h"

#include "core/auto_lock.h"
#include "platform/sys/system_time.h"
#include "skin/skin_kinds.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_tokens.h"
#include "weatherdata/weather_forecast.h"

bool FormatViewSummaryLines(CSkinLayout* layout, CWeatherForecast* location, CSharedString* title,
                            CSharedString* subtitle) {
  if (!layout || !location || !title || !subtitle) return false;
  // Held until the return, so both headings are read under one lock. The text object is declared
  // later and is therefore destroyed before the lock is released.
  CAutoLock lock(layout->m_lock);
  if (layout->m_heading1.IsEmpty() && layout->m_heading2.IsEmpty()) return false;
  SYSTEMTIME now;
  GetSystemTime(&now);
  CWeatherRecord* record = location->GetActiveCurrentRecord();
  bool isForecast = false;
  if (!record || !record->IsValid()) {
    record = location->forecast.FindFirstForDate(&now);
    if (record)
      if (CWeatherRecord* timed = location->forecast.NextTimed(1, &now)) record = timed;
    // Set even when no forecast record was found; the expansion then receives a null record.
    isForecast = true;
  }
  const std::unique_ptr<CSkinObject> text = CreateSkinObject(kSkinKindText, layout, 0, false);
  const bool day = location->IsDaytime(&now);
  *title = ExpandSkinTokens(text.get(), layout->m_heading1, location, record, day, isForecast);
  *subtitle = ExpandSkinTokens(text.get(), layout->m_heading2, location, record, day, isForecast);
  return true;
}

/*
 * Fills and paints an owner-drawn list with one row per auto-updating location, and turns an
 * activated row into a posted request to open a map. GenerateCache adopts the caller's location
 * array, creates the list when there is none, reinserts the rows when their count no longer fits
 * and then records where each row's data comes from. PaintRow and PostOpenMaps work from those
 * recorded sources, and RowSourceIsCurrent tells whether a source still holds. Shared state is
 * guarded by g_csLocations and the view's own lock, taken in that order.
 */
#include "views/nb_console_view_maps_com.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "core/window_messages.h"
#include "graphics/alpha_image.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "views/view_factory.h"
#include "views/view_helpers.h"
#include "views/wait_cursor.h"
#include "weatherdata/location_list.h"
#include "weatherdata/nb_map_image.h"

WNDPROC g_mapsComListOldProc = nullptr;
CNBConsoleView* g_mapsComListView = nullptr;

namespace {

// WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED |
// LVS_NOSORTHEADER | LVS_NOCOLUMNHEADER.
constexpr DWORD kMapsComListStyle = 0x5000C40Du;
constexpr float kMeasureFontCode = -8.0f;
constexpr int kTextChars = 1024;
constexpr int kTimeChars = 64;
// A stamp before this year was never written by a download.
constexpr WORD kFirstImageYear = 2007;
constexpr int kDateTimeKind = 10;

CNBConsoleViewList::ListShape MapsComShape() {
  return CNBConsoleViewList::ListShape{kMapsComListStyle,    0, false, true, &MapsComListWndProc,
                                       &g_mapsComListOldProc};
}

// Caller holds g_csLocations. Auto-updating, the home location forced (its flag set on the way).
bool IsAutoUpdating(CWeatherForecast* location, int index, int home) {
  if (location == nullptr) return false;
  // This writes to the location itself, so a mere query such as IsShown or GetMaxMapCount leaves
  // the home location's flag set. That is why the list's lock is needed even for questions.
  if (index == home) location->AutoUpdate = true;
  return location->AutoUpdate;
}

// A zeroed stamp has year 0 and fails the year test, so PaintRow then shows the name alone instead
// of a meaningless date.
bool HasImageStamp(const CWeatherForecast* location) {
  return location->NumberOfMaps > 0 && location->stamps[kStampImages].wYear >= kFirstImageYear;
}

// The name alone, or name, string 30043 and the newest images' time on three lines.
CSharedString RowText(const CWeatherForecast* location, bool withTime) {
  CSharedString text = location->CityName;
  if (!withTime) return text;
  CSharedString from;
  LoadStringResToString(IDS_MAPS_IMAGES_FROM, from);
  wchar_t time[kTimeChars];
  FormatUtcDateTime(&location->stamps[kStampImages], time, kTimeChars, kDateTimeKind);
  text.Format(L"%s\n%s\n%s", location->CityName.GetBuffer(), from.GetBuffer(), time);
  return text;
}

}  // namespace

LRESULT CALLBACK MapsComListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListSubclassProc(g_mapsComListView, g_mapsComListOldProc, list, message, wParam, lParam);
}

// With home at index 0 (3 maps), an auto-updating location with 5 maps and one that is not
// updating with 9, the result is 5. The 9 is passed over because that location has no row.
int GetMaxMapCount() {
  CAutoLock locations(g_csLocations);
  if (g_Cities == nullptr) return 0;
  const int home = GetHomeCityIndex();
  int most = 0;
  for (int i = 0; i < g_NumCities; ++i) {
    if (IsAutoUpdating(g_Cities[i], i, home)) most = std::max(most, g_Cities[i]->NumberOfMaps);
  }
  return most;
}

CNBConsoleViewMapsCom::CNBConsoleViewMapsCom() : CNBConsoleViewList(MapsComShape()) {}

CNBConsoleViewMapsCom::~CNBConsoleViewMapsCom() {
  Reset(kChangeEverything);
  {
    // Reset takes and releases its own locks, so the view lock is taken afresh here for destroying
    // the list window.
    CAutoLock guard(lock);
    DestroyChildList();
  }
  // Cleared only when it still points to this object, so a view registered in the meantime keeps
  // its pointer.
  if (g_mapsComListView == this) g_mapsComListView = nullptr;
}

// ---- change reasons ----------------------------------------------------------------------------

void CNBConsoleViewMapsCom::SetDirty(bool value, int reason) {
  // Clearing ignores the reason and touches no rows.
  if (!value) {
    dirty = false;
    return;
  }
  switch (reason) {
    case kChangeImagesAndMaps:
    case kChangeAllLocationsData:
    case kChangeEverythingOwn:
    case kChangeEverything:
      dirty = true;
      return;
    default:
      break;
  }
  // The remaining negative reasons do not concern this view. From here on the reason is an index
  // into the location array.
  if (reason < 0) return;
  // A reloaded location: its row is painted again from its new data.
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  const int row = RowOf(reason);
  // RowOf also gives -1 when the held array is no longer g_Cities, so an outdated array ends here
  // and the next GenerateCache rebuilds the rows.
  if (row < 0) return;
  rowCache.FreeRow(row);
  if (row < static_cast<int>(m_rowSources.size()) && g_Cities != nullptr && reason < g_NumCities)
    m_rowSources[static_cast<size_t>(row)] = ListRowSource::Of(g_Cities[reason]);
  // The view is not marked dirty for a single row: its picture is gone and its source is renewed,
  // so a repaint is enough. FALSE leaves the background unerased.
  if (child != nullptr) InvalidateRect(child, nullptr, FALSE);
}

void CNBConsoleViewMapsCom::Reset(int reason) {
  SetDirty(true, reason);
  // A location index never sets the dirty flag, so on a clean view the work ends here; SetDirty
  // has already dropped that one row. On a view that was dirty before, the code goes on and frees
  // the row again.
  if (!IsDirty()) return;
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  // Emptying the list makes its item count differ from the shown count, which is what makes
  // GenerateCache measure and insert again. With the sources cleared too, RowSourceIsCurrent
  // answers false for any row until they are taken anew.
  if (reason < 0) {
    if (child != nullptr) SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
    m_rowSources.clear();
    m_firstColumnWidth = 0;
  }
  FreeRowCache(reason);
}

// Gives up the cached row pictures only. The list items, column widths and row sources stay, and
// the view is not marked dirty.
void CNBConsoleViewMapsCom::ReleaseCaches() {
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  FreeRowCache(kChangeImagesAndMaps);
}

void CNBConsoleViewMapsCom::FreeRowCache(int reason) {
  // Reset and ReleaseCaches call this with both locks held, so the same thread must be able to
  // take each lock again.
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  switch (reason) {
    case kChangeImagesAndMaps:
    case kChangeAllLocationsData:
    case kChangeEverythingOwn:
    case kChangeEverything:
      rowCache.Free();
      return;
    default:
      if (reason >= 0) rowCache.FreeRow(RowOf(reason));
      return;
  }
}

// ---- title and tab -----------------------------------------------------------------------------

bool CNBConsoleViewMapsCom::GetTitle(int, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime,
                                     int& iconIndex, CSharedString& iconFile, int& rightIconIndex) {
  LoadStringResToString(IDS_MAPS_TITLE, title);
  subtitle.Release();
  iconFile.Release();
  titleShowsTime = false;
  iconIndex = IDR_VIEW_MAPS_OVERVIEW;
  rightIconIndex = -1;
  return true;
}

bool CNBConsoleViewMapsCom::GetTabLabel(CSharedString& label) {
  LoadStringResToString(IDS_TAB_MAPS_OVERVIEW, label);
  return true;
}

bool CNBConsoleViewMapsCom::GetTabIconId(int& id) {
  id = IDR_VIEW_MAPS_OVERVIEW;
  return true;
}

bool CNBConsoleViewMapsCom::GetTabImageName(CSharedString& name) {
  name = L"mapscom_tab";
  return true;
}

bool CNBConsoleViewMapsCom::ShowsAllLocations() { return true; }
bool CNBConsoleViewMapsCom::HasLocationMenu() { return false; }

bool CNBConsoleViewMapsCom::HasContent(CWeatherForecast*, int) {
  CAutoLock locations(g_csLocations);
  // The two cheap tests come first, so the walk through the list in GetMaxMapCount is skipped when
  // there are fewer than two such locations. The arguments play no part: the answer is about the
  // whole list.
  return g_NumAutoUpdateCities >= 2 && g_Cities != nullptr && GetMaxMapCount() > 0;
}

// ---- the shown locations -----------------------------------------------------------------------

bool CNBConsoleViewMapsCom::IsShown(int index) const {
  // The held array is read only while it is still the location list's: the data worker may have
  // built a new list since the rows were made.
  if (m_locations == nullptr || m_locations != g_Cities || m_count != g_NumCities) return false;
  if (index < 0 || index >= m_count) return false;
  // The home index is asked for on each call, so a change of home location shows in the very next
  // count.
  return IsAutoUpdating(m_locations[index], index, GetHomeCityIndex());
}

// Gives 0 when the held array is outdated, since IsShown then refuses every index.
int CNBConsoleViewMapsCom::CountShown() const {
  int shown = 0;
  for (int i = 0; i < m_count; ++i) shown += IsShown(i);
  return shown;
}

// Counts the shown locations in front of this one. With locations 0, 2 and 3 shown, index 3 is row
// 2 and index 1 gives -1.
int CNBConsoleViewMapsCom::RowOf(int index) const {
  if (!IsShown(index)) return -1;
  int row = 0;
  for (int i = 0; i < index; ++i) row += IsShown(i);
  return row;
}

// The opposite of RowOf, but read from the list's item data and not recomputed, so it gives the
// index the row was inserted with even if the set of shown locations has changed since.
int CNBConsoleViewMapsCom::RowLocation(int row) const {
  if (child == nullptr || row < 0) return -1;
  LVITEMW entry{};
  entry.mask = LVIF_PARAM;
  entry.iItem = row;
  if (!SendMessageW(child, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) return -1;
  return static_cast<int>(entry.lParam);
}

// ---- cache generation --------------------------------------------------------------------------

void CNBConsoleViewMapsCom::GenerateCache(HINSTANCE instance, HWND window, HDC, const RECT& viewRect, int*,
                                          bool, CWeatherForecast** locations, int count, CTouchRegionList*) {
  CAutoLock cities(g_csLocations);
  CAutoLock guard(lock);
  if (locations == nullptr) return;
  // Compared before the members are overwritten below; afterwards the old array could no longer be
  // told from the new one.
  const bool arrayChanged = locations != m_locations || count != m_count;
  if (SizeChanged(viewRect) || arrayChanged || IsDirty()) {
    // Another array may show the same number of locations, and the count test further down would
    // then keep the old rows. Reset empties the list so that they are inserted again with the new
    // indices.
    if (arrayChanged) Reset(kChangeEverything);
    cacheWidth = viewRect.right - viewRect.left;
    cacheHeight = viewRect.bottom - viewRect.top;
    if (child != nullptr) MoveWindow(child, viewRect.left, viewRect.top, cacheWidth, cacheHeight, TRUE);
  }
  // These must be set before CountShown, MeasureFirstColumn and InsertRows, which all work from
  // the held array.
  m_locations = locations;
  m_count = count;
  CWaitCursor wait;
  wait.Show();
  if (child == nullptr) CreateList(instance, window, viewRect);
  if (child == nullptr) {
    // Without a list window nothing can be filled. The flag is cleared all the same; the next call
    // tries to create the list again because child is still null.
    SetDirty(false, kChangeEverythingOwn);
    return;
  }
  const int shown = CountShown();
  // Only the number of rows is compared. Equal counts keep the existing items and their item data,
  // and just their sources are renewed below.
  if (SendMessageW(child, LVM_GETITEMCOUNT, 0, 0) != shown) {
    if (rowCache.Length() != shown) rowCache.Free();
    SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
    m_firstColumnWidth = MeasureFirstColumn();
    InsertRows();
  }
  // The rows keep where their data comes from as it is now (a reload since moved it).
  TakeRowSources();
  SetDirty(false, kChangeEverythingOwn);
  wait.Restore();
}

void CNBConsoleViewMapsCom::InsertRows() {
  // A placeholder: the visible text is drawn by PaintRow, which never reads the item's text.
  wchar_t text[] = L"Test";
  for (int i = 0; i < m_count; ++i) {
    if (!IsShown(i)) continue;
    LVITEMW entry{};
    entry.mask = LVIF_TEXT | LVIF_PARAM;
    // The array index serves as the wanted position, and the list control appends an item whose
    // position lies beyond its end. Locations 0, 2 and 3 thus become rows 0, 1 and 2, while lParam
    // keeps the true index.
    entry.iItem = i;
    entry.pszText = text;
    entry.lParam = i;
    SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
  }
}

void CNBConsoleViewMapsCom::TakeRowSources() {
  const int rows = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
  // Starts with empty sources, so a row whose index cannot be read or lies outside the array keeps
  // one without a location.
  m_rowSources.assign(static_cast<size_t>(std::max(rows, 0)), ListRowSource{});
  for (int row = 0; row < rows; ++row) {
    const int index = RowLocation(row);
    if (index >= 0 && index < m_count)
      m_rowSources[static_cast<size_t>(row)] = ListRowSource::Of(m_locations[index]);
  }
}

void CNBConsoleViewMapsCom::CreateList(HINSTANCE instance, HWND parent, const RECT& rect) {
  // Stored before the window is made, because MeasureFirstColumn and InsertColumns take the view's
  // width from it.
  m_listRect = rect;
  CreateListWindow(instance, parent, rect);
}

int CNBConsoleViewMapsCom::MeasureFirstColumn() const {
  if (child == nullptr) return 0;
  HDC dc = GetDC(child);
  if (dc == nullptr) return 0;
  int widest = 0;
  {
    // The inner block ends the font's life before the device context it was made for is released.
    TMyFont measureFont(dc, kMeasureFontCode, FW_NORMAL);
    for (int i = 0; i < m_count; ++i) {
      if (!IsShown(i)) continue;
      const CWeatherForecast* location = m_locations[i];
      const CSharedString text = RowText(location, location->NumberOfMaps > 0);
      widest = std::max(widest, MeasureColumnWidth(dc, text, 0, nullptr));
    }
  }
  ReleaseDC(child, dc);
  const int viewWidth = m_listRect.right - m_listRect.left;
  // The cap applies to the text alone and the margin comes on top. In a view 480 wide with a
  // widest text of 200, and ScaleX(20) being 20, the result is 160 + 20 = 180.
  return std::min(widest, viewWidth / 3) + ScaleX(20);
}

void CNBConsoleViewMapsCom::InsertColumns() {
  m_firstColumnWidth = MeasureFirstColumn();
  m_thumbnailColumns = g_Cities != nullptr ? GetMaxMapCount() : 0;
  const int thumbnailWidth = g_options.ThumbnailSize + ScaleX(4);
  const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
  wchar_t empty[kTextChars] = {};
  int inserted = 0;
  const int columns = m_thumbnailColumns + 1;
  // Say the view spans 0 to 480, the scroll bar is 16, thumbnails are 60, a normal column is 64
  // and the name column is 180. With two thumbnail columns the first gets 64, so 244 is used up;
  // 60 + 16 + 244 is below 480, and the last gets 480 - 16 - 244 = 220. If it does not fit, the
  // last column keeps the normal width.
  for (int i = 0; i < columns; ++i) {
    int width = i == 0 ? m_firstColumnWidth : thumbnailWidth;
    // The last column takes the rest of the view when it is wider than a thumbnail.
    if (i == columns - 1 && i > 0 && g_options.ThumbnailSize + scrollBar + inserted < m_listRect.right)
      width = (m_listRect.right - m_listRect.left) - scrollBar - inserted;
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = empty;
    column.cchTextMax = kTextChars;
    column.iSubItem = i;
    SendMessageW(child, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    inserted += width;
  }
}

// ---- rows --------------------------------------------------------------------------------------

LRESULT CNBConsoleViewMapsCom::OnMeasureItem(int, HWND, MEASUREITEMSTRUCT* measure) {
  if (measure == nullptr || measure->CtlType != ODT_LISTVIEW) return 0;
  CAutoLock guard(lock);
  int height = g_options.ThumbnailSize + ScaleY(4);
  // Measuring may come before anything has set up the font, so it is made here when the list
  // window exists.
  if (font.font == nullptr && child != nullptr) {
    HDC dc = GetDC(child);
    EnsureListFont(dc);
    ReleaseDC(child, dc);
  }
  if (font.font != nullptr) {
    // Room for the three lines RowText can produce. Unscaled, a thumbnail of 60 asks for 64; a
    // line height of 14 needs 57, so 64 stands, while a line height of 18 needs 69 and wins.
    height = std::max(height, 3 * font.lineHeight + ScaleY(15));
  } else {
    // Without a font a line is taken as 13 high, and 39 is the same three lines unscaled for when
    // no DPI base is known.
    height = std::max(height, g_dpiBase > 0 ? 3 * ScaleY(13) : 39);
  }
  measure->itemHeight = static_cast<UINT>(height);
  rowHeight = height;
  return 1;
}

// The index is compared with the item data as well, so a source that is valid but belongs to
// another location does not pass.
bool CNBConsoleViewMapsCom::RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const {
  const auto row = static_cast<size_t>(draw.itemID);
  if (row >= m_rowSources.size()) return false;
  const ListRowSource& source = m_rowSources[row];
  return source.IsCurrent() && source.index == static_cast<int>(draw.itemData);
}

void CNBConsoleViewMapsCom::PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) {
  // Indexed without a bounds check, and the location is used without a null check: the row must
  // have passed RowSourceIsCurrent first, under the same hold of the locks.
  const CWeatherForecast* location = m_rowSources[static_cast<size_t>(draw.itemID)].location;
  RECT text{rect.left, rect.top, rect.left + m_firstColumnWidth, rect.bottom};
  const CSharedString caption = RowText(location, HasImageStamp(location));
  DrawTextW(dc, caption, -1, &text, DT_CENTER | DT_WORDBREAK);

  const int size = g_options.ThumbnailSize;
  int x = rect.left + m_firstColumnWidth;
  // Centres the thumbnail in the row: in a row from 0 to 69 with size 60, y is 34 - 30 = 4.
  const int y = rect.top + (rect.bottom - rect.top) / 2 - size / 2;
  const CSharedString combined = location->GetThumbnailFileName(g_paths.CachePath);
  // One ready-made picture file replaces the separate thumbnails, so the loop below is skipped
  // when it exists.
  if (!combined.IsEmpty() && PathExists(combined)) {
    CAlphaImage image;
    image.DrawImageFile(combined, dc, x, y);
    return;
  }
  for (int i = 0; i < location->NumberOfMaps; ++i) {
    if (!location->IsMapEnabled(i)) continue;
    location->GetMap(i)->DrawThumbnail(dc, x, y, g_paths.CachePath);
    // The step equals the normal thumbnail column width in InsertColumns, which keeps pictures and
    // columns aligned. Disabled maps take up no room.
    x += size + ScaleX(4);
  }
}

// ---- activation --------------------------------------------------------------------------------

bool CNBConsoleViewMapsCom::PostOpenMaps(HWND window, int row, int map) const {
  RegisterNimbrelMessages();
  if (m_BX_Msg_LocationAndSelectedTabChanged == 0) return false;
  // The row's location only while it is still the one the row was built from.
  if (row < 0 || row >= static_cast<int>(m_rowSources.size())) return false;
  const ListRowSource& source = m_rowSources[static_cast<size_t>(row)];
  // The item data and the recorded source must name the same location, and that source must still
  // be current. Otherwise the activation is dropped instead of opening a different place.
  if (source.index != RowLocation(row) || !source.IsCurrent()) return false;
  const CWeatherForecast* location = source.location;
  const WPARAM place = static_cast<WPARAM>(location->listIndex & 0xFF);
  if (location->NumberOfMaps > 0) {
    // The view kind sits above the low byte and the location index in it, while the map number
    // travels in lParam. The message is posted, not sent, so this call does not wait for its
    // handler while the caller holds the locks.
    PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged, (kViewKindMaps << 8) + place, map);
  } else {
    PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged, place, 0);
  }
  return true;
}

bool CNBConsoleViewMapsCom::Action(HWND window, int*) {
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  if (child == nullptr) return false;
  // Without a selection mark the list answers -1, which PostOpenMaps refuses.
  const int row = static_cast<int>(SendMessageW(child, LVM_GETSELECTIONMARK, 0, 0));
  return PostOpenMaps(window, row, 0);
}

LRESULT CNBConsoleViewMapsCom::OnNotify(int, HWND window, NMHDR* header) {
  if (header == nullptr) return 0;
  bool handled = false;
  // Header notifications get their answer first; what is left is looked at only for an activation.
  const LRESULT guard = GuardHeaderChange(header, false, &handled);
  if (handled) return guard;
  if (header->code != LVN_ITEMACTIVATE) return 0;
  CAutoLock locations(g_csLocations);
  CAutoLock viewLock(lock);
  // The structure may be read this way only because the code was checked to be LVN_ITEMACTIVATE.
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // Column 1 opens map 0; the name column gives -1.
  PostOpenMaps(window, activate->iItem, activate->iSubItem - 1);
  return 1;
}

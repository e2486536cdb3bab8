// Window classes and windows of this process; lookups that reach other processes' windows.
#include "platform/ipc/window.h"

#include <atomic>
#include <map>

#include "platform/ipc/ipc_internal.h"
#include "platform/ipc/thread.h"
#include "platform/ipc/window_ext.h"

namespace plat::ipc {
namespace {

// Keeps one process-wide table of window classes and windows, and builds creation, message
// dispatch, destruction and lookups on it. RegisterClassW files a class; CreateWindowExW links a
// new window record to it, enters the record in the table and then sends the creation messages;
// DestroyWindow undoes this in reverse. One mutex guards the table and the changeable record
// fields, and it is released before window procedures, hooks or PublishWindows run, since these
// can come back into code that takes it. Lookups try the own table first and then the directory of
// other processes' windows.
struct ClassRecord {
  WNDCLASSW wc{};
  std::wstring name;
  std::wstring menuName;
  ATOM atom = 0;
};

// State of one window. Callers hold it by shared_ptr, so a record stays readable after
// DestroyWindow has taken it out of the table. Fields that can change after creation are accessed
// under the table's mutex.
struct WindowRecord {
  HWND hwnd = nullptr;
  DWORD threadId = 0;
  // Shares ownership of the class, so the procedure and name stay available even if the class is
  // unregistered while the window is still being created.
  std::shared_ptr<ClassRecord> cls;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  std::wstring title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  // Storage for the class's cbWndExtra bytes in 8-byte slots, reached through GetWindowLongW and
  // SetWindowLongW by byte offset.
  std::vector<LONG_PTR> extra;
  std::shared_ptr<WindowExtension> extension;
  // Set once by DestroyWindow and not reset. It makes a nested destroy harmless and hides the
  // window from the listings before its record is erased.
  bool destroying = false;
  bool created = false;  // WM_CREATE succeeded: listed for other processes
};

struct WindowTable {
  std::mutex mutex;
  std::map<std::wstring, std::shared_ptr<ClassRecord>> classes;     // by lower-case name
  std::map<std::uintptr_t, std::shared_ptr<WindowRecord>> windows;  // by handle = creation order
  // Atomic because CreateWindowExW draws its number without holding the mutex. It starts at 1, so
  // the low half of the first handle is not zero.
  std::atomic<std::uint32_t> nextWindow{1};
  // Atoms count up from here. They are below 0x10000, which is how ClassKey tells an atom from a
  // pointer to a name.
  ATOM nextAtom = 0xC000;
  std::shared_ptr<WindowHooks> hooks;
};
// The table is allocated once and not freed, so threads and static destructors still running at
// process exit can use it.
WindowTable& Table() {
  static WindowTable* table = new WindowTable;
  return *table;
}

// Returns a strong reference, or null for a handle that is not in the table. It locks the
// non-recursive mutex itself, so callers must not hold it, and they must lock again to read fields
// that can change.
std::shared_ptr<WindowRecord> Find(HWND hwnd) {
  auto& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(HwndValue(hwnd));
  return it == t.windows.end() ? nullptr : it->second;
}

bool IsTopLevel(const WindowRecord& w) { return (w.style & WS_CHILD) == 0; }

// Turns a class argument into the key of the class map. A value from 1 to 0xFFFF is taken as an
// atom and searched for among the registered classes; anything else is a string to be lower-cased.
// The caller must hold the table's mutex, because the search walks the map without locking.
std::wstring ClassKey(LPCWSTR name) {
  auto v = reinterpret_cast<std::uintptr_t>(name);
  if (v != 0 && v < 0x10000) {  // an atom
    auto& t = Table();
    for (auto& [key, rec] : t.classes)
      if (rec->atom == v) return key;
    return L"";
  }
  return Lower(name ? name : L"");
}

}  // namespace

// Hands out a shared_ptr copy, so the hooks object outlives a concurrent SetWindowHooks and can be
// called without the lock.
std::shared_ptr<WindowHooks> CurrentHooks() {
  auto& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.hooks;
}

// Clears the lowest bit, so a flagged handle and the plain one give the same table key:
// 0x50000000D becomes 0x50000000C.
std::uintptr_t HwndValue(HWND hwnd) {
  return reinterpret_cast<std::uintptr_t>(hwnd) & ~static_cast<std::uintptr_t>(1);
}
// The upper 32 bits hold the process id that CreateWindowExW put there: 0x50000000C belongs to
// process 5.
DWORD HwndProcess(HWND hwnd) { return static_cast<DWORD>(HwndValue(hwnd) >> 32); }

bool IsOwnWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

DWORD WindowThread(HWND hwnd) {
  auto w = Find(hwnd);
  return w ? w->threadId : 0;
}

// Delivers a message to the window's current procedure, or answers 0 if there is no such window.
// The procedure receives the handle stored in the record, without the flag bit a caller may have
// set.
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w || !w->proc) return 0;
  WNDPROC proc;
  {
    // The procedure pointer is copied under the lock, because SetWindowLongW may replace it, and
    // called after the lock is gone, because procedures call functions that take the same mutex.
    std::lock_guard<std::mutex> lock(Table().mutex);
    proc = w->proc;
  }
  return proc(w->hwnd, message, wParam, lParam);
}

std::vector<HWND> OwnTopLevelWindows() {
  auto& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<HWND> out;
  for (auto& [v, w] : t.windows)
    if (IsTopLevel(*w) && w->created && !w->destroying) out.push_back(w->hwnd);
  return out;
}

// Snapshot of what other processes may see: top-level windows that got through WM_CREATE and are
// not being destroyed. The texts are copied, so the result stays usable without the lock.
std::vector<DirectoryWindow> OwnDirectoryEntries() {
  auto& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<DirectoryWindow> out;
  for (auto& [v, w] : t.windows) {
    if (!IsTopLevel(*w) || !w->created || w->destroying) continue;
    out.push_back(DirectoryWindow{w->hwnd, GetCurrentProcessId(), w->threadId, w->cls->name, w->title});
  }
  return out;
}

// True if hwnd is filter or lies below it, found by following parents upwards: for a button in a
// panel in a frame, the frame matches on the third step. Equality is tested before the table
// lookup, so a handle matches itself even when its window is gone. A null filter matches nothing.
bool IsWindowOrChildOf(HWND hwnd, HWND filter) {
  std::uintptr_t target = HwndValue(filter);
  auto& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::uintptr_t v = HwndValue(hwnd);
  // The limit of 64 handles guarantees that the walk ends whatever the parent links contain.
  for (int depth = 0; depth < 64 && v != 0; ++depth) {
    if (v == target) return true;
    auto it = t.windows.find(v);
    // A window without WS_CHILD ends the walk, so a popup does not count as part of the window
    // given as its parent.
    if (it == t.windows.end() || (it->second->style & WS_CHILD) == 0) return false;
    v = HwndValue(it->second->parent);
  }
  return false;
}

// Removes the records of a thread's windows directly; no WM_DESTROY or WM_NCDESTROY is sent and no
// hook is called.
void DestroyThreadWindows(DWORD threadId) {
  bool topLevel = false;
  {
    auto& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto it = t.windows.begin(); it != t.windows.end();) {
      if (it->second->threadId == threadId) {
        // Must be read before the erase, which may free the record. The directory is published
        // once at the end, and only if a top-level window was among those removed.
        topLevel = topLevel || IsTopLevel(*it->second);
        it = t.windows.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (topLevel) PublishWindows();
}

}  // namespace plat::ipc

namespace plat {

// Attaches an extension that the record then co-owns, replacing an earlier one. An unknown handle
// is ignored.
void SetWindowExtension(HWND hwnd, std::shared_ptr<WindowExtension> extension) {
  if (auto w = ipc::Find(hwnd)) {
    std::lock_guard<std::mutex> lock(ipc::Table().mutex);
    w->extension = std::move(extension);
  }
}

std::shared_ptr<WindowExtension> GetWindowExtension(HWND hwnd) {
  auto w = ipc::Find(hwnd);
  if (!w) return nullptr;
  std::lock_guard<std::mutex> lock(ipc::Table().mutex);
  return w->extension;
}

void SetWindowHooks(std::shared_ptr<WindowHooks> hooks) {
  std::lock_guard<std::mutex> lock(ipc::Table().mutex);
  ipc::Table().hooks = std::move(hooks);
}

// Copies the window's state in one locked step, so the values belong together. False, with info
// untouched, if the window is not in this process's table.
bool QueryWindow(HWND hwnd, WindowInfo* info) {
  auto w = ipc::Find(hwnd);
  if (!w || !info) return false;
  std::lock_guard<std::mutex> lock(ipc::Table().mutex);
  info->threadId = w->threadId;
  info->style = w->style;
  info->exStyle = w->exStyle;
  info->parent = w->parent;
  info->menu = w->menu;
  info->instance = w->instance;
  info->x = w->x;
  info->y = w->y;
  info->cx = w->cx;
  info->cy = w->cy;
  info->className = w->cls->name;
  info->wndClass = w->cls->wc;
  return true;
}

// Direct children only, oldest first, or this process's listed top-level windows for a null
// parent. Unlike the top-level list, it includes children still inside their creation messages.
// The result is a copy, so DestroyWindow can walk it while the table changes.
std::vector<HWND> ChildWindows(HWND parent) {
  if (parent == nullptr) return ipc::OwnTopLevelWindows();
  std::uintptr_t p = ipc::HwndValue(parent);
  auto& t = ipc::Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<HWND> out;
  for (auto& [v, w] : t.windows)
    if ((w->style & WS_CHILD) && ipc::HwndValue(w->parent) == p && !w->destroying) out.push_back(w->hwnd);
  return out;
}

}  // namespace plat

using plat::ipc::ClassRecord;
using plat::ipc::WindowRecord;

// Validates the class, rejects a name already taken in any letter case, and stores a copy under
// the lower-cased name. The name keeps its original case for GetClassNameW.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == 0 ||
      wc->lpfnWndProc == nullptr || wc->cbWndExtra < 0 || wc->cbWndExtra > 4096 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& t = plat::ipc::Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::wstring key = plat::ipc::Lower(wc->lpszClassName);
  if (t.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto rec = std::make_shared<ClassRecord>();
  rec->wc = *wc;
  rec->name = wc->lpszClassName;
  // Values below 0x10000 are integer resource ids or null and stay as they are; reading them as a
  // string would crash. Real strings are copied.
  if (reinterpret_cast<std::uintptr_t>(wc->lpszMenuName) >= 0x10000) {
    rec->menuName = wc->lpszMenuName;
    rec->wc.lpszMenuName = rec->menuName.c_str();
  }
  // Points the stored structure at the record's own copy, so the caller's string may go away after
  // registration.
  rec->wc.lpszClassName = rec->name.c_str();
  rec->atom = t.nextAtom++;
  t.classes[key] = rec;
  return rec->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  auto& t = plat::ipc::Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.classes.find(plat::ipc::ClassKey(className));
  if (it == t.classes.end()) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  // A window counts from the moment it enters the table, so a class cannot be removed while one of
  // its windows is handling its creation messages.
  for (auto& [v, w] : t.windows)
    if (w->cls == it->second) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  t.classes.erase(it);
  return TRUE;
}

// Copies the stored structure. Its name pointers lead into the class record's strings, so they
// must not be used once the class is gone.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wndClass) {
  auto& t = plat::ipc::Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.classes.find(plat::ipc::ClassKey(className));
  if (it == t.classes.end() || wndClass == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  *wndClass = it->second->wc;
  return TRUE;
}

namespace {
// Copies at most capacity - 1 characters and terminates: "Hello" with capacity 4 gives "Hel" and
// returns 3. A null buffer or a capacity below 1 returns 0 and writes nothing.
int CopyText(const std::wstring& text, LPWSTR buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  int n = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1)));
  std::wmemcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}
}  // namespace

// Reads the class name without the lock, as neither the record's class link nor the name changes
// once the window is in the table.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity) {
  if (auto w = plat::ipc::Find(hwnd)) return CopyText(w->cls->name, buffer, capacity);
  plat::ipc::DirectoryWindow d;
  if (plat::ipc::FindRemoteWindow(hwnd, &d)) return CopyText(d.className, buffer, capacity);
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// Fills a record, enters it in the table and only then sends the creation messages, since
// procedures and hooks must be able to find the window by its handle. Once the record is in the
// table, a failure has to go through DestroyWindow to remove it.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto& t = plat::ipc::Table();
  auto rec = std::make_shared<WindowRecord>();
  std::shared_ptr<plat::WindowHooks> hooks;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.classes.find(plat::ipc::ClassKey(className));
    if (it == t.classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    rec->cls = it->second;
    hooks = t.hooks;
  }
  // A child needs a parent from this process; a null parent fails here too, because no table entry
  // has that handle.
  if ((style & WS_CHILD) && !plat::ipc::IsOwnWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  plat::EnsureQueue();
  // The handle is the process id in the upper half and the number times 4 below: process 5, number
  // 3 gives 0x50000000C. The multiplication keeps the lowest bit free for the flag that HwndValue
  // strips.
  std::uint32_t n = t.nextWindow.fetch_add(1);
  rec->hwnd = reinterpret_cast<HWND>((static_cast<std::uintptr_t>(GetCurrentProcessId()) << 32) |
                                     (static_cast<std::uintptr_t>(n) << 2));
  rec->threadId = GetCurrentThreadId();
  rec->proc = rec->cls->wc.lpfnWndProc;
  rec->title = windowName ? windowName : L"";
  rec->style = style;
  rec->exStyle = exStyle;
  rec->parent = parent ? reinterpret_cast<HWND>(plat::ipc::HwndValue(parent)) : nullptr;
  rec->menu = menu;
  rec->instance = instance;
  rec->x = x;
  rec->y = y;
  rec->cx = width;
  rec->cy = height;
  // Rounds the byte count up to whole slots: 12 bytes give (12 + 7) / 8 = 2 slots, 0 bytes give
  // none.
  rec->extra.assign(static_cast<size_t>(rec->cls->wc.cbWndExtra + 7) / 8, 0);
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    t.windows[plat::ipc::HwndValue(rec->hwnd)] = rec;
  }
  HWND hwnd = rec->hwnd;
  // The structure lists height before width and y before x, the reverse of the parameters. It
  // lives on this stack frame, so receivers must not keep its address beyond the creation calls.
  CREATESTRUCTW cs{param,
                   instance,
                   menu,
                   rec->parent,
                   height,
                   width,
                   y,
                   x,
                   static_cast<LONG>(style),
                   windowName,
                   rec->cls->name.c_str(),
                   exStyle};
  if (hooks) hooks->OnCreate(hwnd, cs);
  if (SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == FALSE) {
    // The error is set after DestroyWindow, because the messages sent there may change the last
    // error.
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;  // destroyed by its own WM_CREATE
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    // From here on the listings include the window. Title changes made during WM_CREATE were not
    // published one by one; the call below publishes the final state once.
    rec->created = true;
  }
  if (plat::ipc::IsTopLevel(*rec)) plat::ipc::PublishWindows();
  if (hooks) hooks->OnCreated(hwnd);
  return hwnd;
}

// Runs the teardown on the owning thread. The record stays in the table until WM_NCDESTROY has
// been handled, so procedures can still read its fields and its children can be found.
BOOL DestroyWindow(HWND hwnd) {
  auto rec = plat::ipc::Find(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (rec->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto& t = plat::ipc::Table();
  std::shared_ptr<plat::WindowHooks> hooks;
  bool wasListed;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    // A handler that calls DestroyWindow again for the same window gets TRUE here, and the
    // messages are not sent a second time.
    if (rec->destroying) return TRUE;
    rec->destroying = true;
    hooks = t.hooks;
    wasListed = rec->created && plat::ipc::IsTopLevel(*rec);
  }
  if (wasListed) plat::ipc::PublishWindows();  // gone for the others from now on
  // Switches to the stored handle, so messages and hooks see it without the flag bit.
  hwnd = rec->hwnd;
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : plat::ChildWindows(hwnd)) DestroyWindow(child);
  if (hooks) hooks->OnDestroy(hwnd);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    t.windows.erase(plat::ipc::HwndValue(hwnd));
  }
  // Done after the erase, so messages that handlers posted to the window during the teardown are
  // dropped as well.
  plat::ipc::DropPostedFor(hwnd);
  return TRUE;
}

// The cases in the switch return directly, so hooks are asked only about messages not handled
// there. A hook that returns true supplies the result.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto rec = plat::ipc::Find(hwnd);
  if (!rec) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      auto text = reinterpret_cast<LPCWSTR>(lParam);
      bool listed;
      {
        std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
        rec->title = text ? text : L"";
        // Decided under the lock but acted on after it. A window not yet created, already going
        // away or not top-level has no directory entry to refresh.
        listed = rec->created && !rec->destroying && plat::ipc::IsTopLevel(*rec);
      }
      if (listed) plat::ipc::PublishWindows();
      return TRUE;
    }
    case WM_GETTEXT: {
      std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
      // wParam is the buffer size including the terminator, lParam the buffer.
      return CopyText(rec->title, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
      return static_cast<LRESULT>(rec->title.size());
    }
    default:
      break;
  }
  if (auto hooks = plat::ipc::CurrentHooks()) {
    LRESULT result = 0;
    if (hooks->DefWindowProc(hwnd, message, wParam, lParam, &result)) return result;
  }
  return 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// The process id in the handle picks the source: the own table for this process, the shared
// directory for others. A window being destroyed still counts until its record is erased.
BOOL IsWindow(HWND hwnd) {
  if (hwnd == nullptr || hwnd == HWND_BROADCAST) return FALSE;
  if (plat::ipc::HwndProcess(hwnd) == GetCurrentProcessId())
    return plat::ipc::IsOwnWindow(hwnd) ? TRUE : FALSE;
  plat::ipc::DirectoryWindow d;
  return plat::ipc::FindRemoteWindow(hwnd, &d) ? TRUE : FALSE;
}

// Takes the title from the record or the directory without sending WM_GETTEXT, so a procedure that
// answers that message itself is not asked.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity) {
  // Leaves the caller with an empty string if the lookup fails.
  if (buffer && capacity > 0) buffer[0] = 0;
  if (auto rec = plat::ipc::Find(hwnd)) {
    std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
    return CopyText(rec->title, buffer, capacity);
  }
  plat::ipc::DirectoryWindow d;
  if (plat::ipc::HwndProcess(hwnd) != GetCurrentProcessId() && plat::ipc::FindRemoteWindow(hwnd, &d))
    return CopyText(d.title, buffer, capacity);
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

int GetWindowTextLengthW(HWND hwnd) {
  if (auto rec = plat::ipc::Find(hwnd)) {
    std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
    return static_cast<int>(rec->title.size());
  }
  plat::ipc::DirectoryWindow d;
  if (plat::ipc::HwndProcess(hwnd) != GetCurrentProcessId() && plat::ipc::FindRemoteWindow(hwnd, &d))
    return static_cast<int>(d.title.size());
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// Goes through the window's procedure, so the title changes only if WM_SETTEXT reaches
// DefWindowProcW, and the procedure's answer decides the result. A handle carrying another process
// id is refused without checking that it exists.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!plat::ipc::IsOwnWindow(hwnd)) {
    SetLastError(plat::ipc::HwndProcess(hwnd) == GetCurrentProcessId() ? ERROR_INVALID_WINDOW_HANDLE
                                                                       : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// Negative indexes name fields of the record, others are byte offsets into the extra storage. 0
// may be a stored value or a failure; the last error is set only on failure and is not cleared on
// success.
LONG_PTR GetWindowLongW(HWND hwnd, int index) {
  auto rec = plat::ipc::Find(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(rec->proc);
    case GWL_USERDATA:
      return rec->userData;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(rec->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(rec->exStyle);
    case GWL_ID:
      return reinterpret_cast<LONG_PTR>(rec->menu);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(rec->instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(rec->parent);
    default:
      break;
  }
  // Only multiples of 8 inside the storage are accepted: with 2 slots, 0 and 8 work, while 4 and
  // 16 fail.
  if (index >= 0 && index % 8 == 0 && static_cast<size_t>(index / 8) < rec->extra.size())
    return rec->extra[index / 8];
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Stores a value and returns the previous one; for GWL_WNDPROC that is the procedure a subclass
// passes to CallWindowProcW. GWL_HINSTANCE and GWL_HWNDPARENT can be read but not set, and end in
// ERROR_INVALID_INDEX.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
  auto rec = plat::ipc::Find(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
  LONG_PTR old = 0;
  switch (index) {
    case GWL_WNDPROC:
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(rec->proc);
      rec->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_USERDATA:
      old = rec->userData;
      rec->userData = value;
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(rec->style);
      rec->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(rec->exStyle);
      rec->exStyle = static_cast<DWORD>(value);
      return old;
    case GWL_ID:
      old = reinterpret_cast<LONG_PTR>(rec->menu);
      rec->menu = reinterpret_cast<HMENU>(value);
      return old;
    default:
      break;
  }
  if (index >= 0 && index % 8 == 0 && static_cast<size_t>(index / 8) < rec->extra.size()) {
    old = rec->extra[index / 8];
    rec->extra[index / 8] = value;
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// For another process's window the result is 0 although the call succeeded; a nonzero *processId
// tells this from an unknown handle, which stores 0.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (auto rec = plat::ipc::Find(hwnd)) {
    if (processId) *processId = GetCurrentProcessId();
    return rec->threadId;
  }
  plat::ipc::DirectoryWindow d;
  if (plat::ipc::HwndProcess(hwnd) != GetCurrentProcessId() && plat::ipc::FindRemoteWindow(hwnd, &d)) {
    if (processId) *processId = d.pid;
    return 0;
  }
  if (processId) *processId = 0;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// Returns the parent given at creation, also for a window without WS_CHILD. Null for a window that
// is not in this process's table, without setting an error.
HWND GetParent(HWND hwnd) {
  auto rec = plat::ipc::Find(hwnd);
  if (!rec) return nullptr;
  std::lock_guard<std::mutex> lock(plat::ipc::Table().mutex);
  return rec->parent;
}

namespace {
// Builds a list of copies with no lock held afterwards, so callers can run callbacks over it. A
// window in it may already be gone when it is used.
std::vector<plat::ipc::DirectoryWindow> AllTopLevelWindows() {
  std::vector<plat::ipc::DirectoryWindow> all = plat::ipc::OwnDirectoryEntries();
  for (auto& d : plat::ipc::RemoteWindows()) all.push_back(std::move(d));
  return all;
}
}  // namespace

// Returns the first entry that passes both filters, so a window of this process wins over an equal
// match elsewhere, and an older own window over a newer one.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  for (auto& d : AllTopLevelWindows()) {
    if (className && !plat::ipc::EqualsNoCase(d.className, className)) continue;
    if (windowName && d.title != windowName) continue;
    return d.hwnd;
  }
  return nullptr;
}

// The callback may create or destroy windows, because the loop runs over a snapshot. Returning
// FALSE from it stops the loop, and the result is still TRUE.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  if (callback == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (auto& d : AllTopLevelWindows())
    if (!callback(d.hwnd, lParam)) break;
  return TRUE;
}

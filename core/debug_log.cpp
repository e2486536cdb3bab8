/*
 * Queues formatted lines in a ring and lets one background thread write them to disk, so callers
 * do not wait for file access. Log and StubLog format the text, and Add stamps it, stores it and
 * starts the writer on first use. The writer runs WritePass until the queue is empty, then sleeps
 * on the wake event. m_queueLock guards the ring, the thread handle and the events; m_fileLock
 * guards the path and the file work. Shutdown ends the writer, and a later Add can start a new
 * one.
 */
#include "core/debug_log.h"

#include <cstdarg>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/auto_lock.h"
#include "core/core_profile.h"
#include "core/msg_wait.h"
#include "core/nimbrel_options.h"
#include "core/shared_string.h"
#include "platform/ipc/sync.h"
#include "platform/ipc/thread.h"
#include "platform/sys/files.h"
#include "platform/sys/scoped.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"

CDebugLog g_debugLog;

namespace {

constexpr int kSlots = CDebugLog::kRingSize + 1;
constexpr size_t kWriterStack = 256 * 1024;
constexpr DWORD kWriterIdleWaitMs = 300000;
constexpr DWORD kWriterJoinMs = 4000;
constexpr size_t kMaxLineChars = 64 * 1024;
const std::uint8_t kBom[2] = {0xFF, 0xFE};

DWORD WINAPI WriterThreadStart(LPVOID parameter) {
  return static_cast<CDebugLog*>(parameter)->WriterThread();
}

void ShutdownGlobalLog() { g_debugLog.Shutdown(); }

bool WriteAll(HANDLE file, const void* bytes, size_t count) {
  DWORD written = 0;
  return WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
}

HANDLE CreateFresh(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  WriteAll(file, kBom, sizeof kBom);
  return file;
}

// Appends to the file, creating it (with the byte-order mark) only when it is missing: a file
// that exists is never emptied by a failed open.
HANDLE OpenForAppend(const wchar_t* path) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  // Size 0 means the file was just created or was empty, so only then is the mark written.
  if (GetFileSize(file, nullptr) == 0) WriteAll(file, kBom, sizeof kBom);
  SetFilePointer(file, 0, nullptr, FILE_END);
  return file;
}

std::wstring FormatLine(const wchar_t* text) {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  std::wstring line = plat::FormatString(
      L"0x%08X:0x%08X %04d/%02d/%02d %02d:%02d:%02d: %s\n", GetCurrentProcessId(), GetCurrentThreadId(),
      local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, text ? text : L"");
  if (line.size() > kMaxLineChars) {
    // One character is given up for the newline, so a cut line still ends properly and stays at
    // kMaxLineChars.
    line.resize(kMaxLineChars - 1);
    line.push_back(L'\n');
  }
  return line;
}

bool LoggingOn() { return GetCoreProfile().logAlwaysOn || g_options.Debug.load(); }

int LogV(bool checkDebug, const wchar_t* format, va_list args) {
  if (format == nullptr) return 0;
  std::wstring text;
  try {
    text = plat::FormatStringV(format, args);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (text.size() > kMaxLineChars) text.resize(kMaxLineChars);
  // For Log this is a second test, after formatting, in case logging was switched off meanwhile.
  if (checkDebug && !LoggingOn()) return 0;
  g_debugLog.Add(text.c_str());
  return 0;
}

}  // namespace

CDebugLog::CDebugLog(const wchar_t* fileName) : m_fileName(fileName ? fileName : L"") {
  // The locks must exist before SetPath, which takes m_fileLock.
  InitializeCriticalSection(&m_queueLock);
  InitializeCriticalSection(&m_fileLock);
  // If this fails, m_ring is null and Add drops its lines.
  m_ring = new (std::nothrow) CSharedString[kSlots];
  SetPath(nullptr);
}

CDebugLog::~CDebugLog() {
  Shutdown();
  // A writer that did not end in time still uses the ring and the path; leave them to the
  // process exit.
  {
    CAutoLock queue(&m_queueLock);
    if (m_writerThread != nullptr) return;
    delete[] m_ring;
    m_ring = nullptr;
  }
  CAutoLock file(&m_fileLock);
  delete[] m_path;
  m_path = nullptr;
}

void CDebugLog::SetPath(const wchar_t* folder) {
  const wchar_t* base = (folder == nullptr || *folder == L'\0') ? L"\\" : folder;
  std::wstring path = base;
  if (path.back() != L'\\') path.push_back(L'\\');
  // The profile's name is read at this moment. A log built before SetCoreProfile, as a global is,
  // keeps the earlier profile's name until SetPath is called again.
  path += m_fileName.empty() ? GetCoreProfile().logFileName : m_fileName;
  // Built before the lock is taken, and a failed allocation leaves the old path in force.
  // WritePass holds m_fileLock for its whole run, so the old path is not freed while in use.
  auto* copy = new (std::nothrow) wchar_t[path.size() + 1];
  if (copy == nullptr) return;
  path.copy(copy, path.size());
  copy[path.size()] = L'\0';
  CAutoLock lock(&m_fileLock);
  delete[] m_path;
  m_path = copy;
}

void CDebugLog::SetMaxSize(DWORD bytes) { m_maxSize.store(bytes); }

std::wstring CDebugLog::GetPath() const {
  CAutoLock lock(&m_fileLock);
  return m_path ? m_path : L"";
}

bool CDebugLog::IsWriterStarted() const {
  CAutoLock lock(&m_queueLock);
  return m_writerThread != nullptr;
}

void CDebugLog::Add(const wchar_t* text) {
  if (m_ring == nullptr) return;
  // Formatted on the caller's thread, so the time and thread id are the caller's, and outside the
  // lock to keep it short.
  const std::wstring line = FormatLine(text);
  HANDLE wake = nullptr;
  {
    CAutoLock lock(&m_queueLock);
    if (m_ring == nullptr) return;
    // With 101 slots, writing slot 100 makes next 0. If the reader is at 0 too, the ring is full:
    // slot 0 is released, the reader moves to 1 and one drop is counted.
    const int next = (m_writeIndex + 1) % kSlots;
    if (next == m_readIndex) {
      // Full: only the oldest unwritten line gives way.
      m_ring[m_readIndex].Release();
      m_readIndex = (m_readIndex + 1) % kSlots;
      m_dropped.fetch_add(1);
    }
    m_ring[m_writeIndex].Release();
    m_ring[m_writeIndex].Init(line.c_str(), static_cast<int>(line.size()));
    m_writeIndex = next;
    // Decided under the queue lock, so two threads adding at once cannot start two writers.
    if (!m_running.load() && m_writerThread == nullptr) {
      // The wake event resets itself and remembers one signal, so a wake-up sent while the writer
      // is busy is not lost. The drained event stays set until Add resets it, which lets several
      // Flush calls see it.
      if (m_wakeEvent == nullptr) m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
      if (m_drainedEvent == nullptr) m_drainedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      // Set before the thread starts, because WriterThread leaves its loop as soon as it reads
      // false.
      m_running.store(true);
      m_writerThread = CreateThread(nullptr, kWriterStack, &WriterThreadStart, this,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
      if (m_writerThread == nullptr) {
        // The line stays queued and the next Add tries to start the writer again.
        m_running.store(false);
      } else if (this == &g_debugLog) {
        // Runs before the static objects built so far are torn down, so the writer can drain.
        static const bool registered = (std::atexit(&ShutdownGlobalLog) == 0);
        (void)registered;
      }
    }
    // Reset under the same lock as the insertion; the writer also checks for empty and sets the
    // event under it, so the two cannot cross.
    if (m_drainedEvent != nullptr) ResetEvent(m_drainedEvent);
    wake = m_wakeEvent;
  }
  if (wake != nullptr) SetEvent(wake);
}

int CDebugLog::WritePass() {
  // The file lock comes first and the queue lock is nested inside it. Keep this order wherever
  // both are needed, or two threads can deadlock.
  CAutoLock fileLock(&m_fileLock);
  {
    CAutoLock queue(&m_queueLock);
    // Leaving before the open means an empty queue does not create a file.
    if (m_path == nullptr || QueueEmptyLocked()) return 0;
  }
  plat::ScopedHandle file(OpenForAppend(m_path));
  if (!file) return 0;  // the lines wait for the next pass
  const DWORD size = GetFileSize(file.Get(), nullptr);
  // The size is tested before this pass writes, so a file may exceed the limit by up to one batch.
  if (size != INVALID_FILE_SIZE && size > m_maxSize.load()) {
    // The handle must be closed first, since it was opened without delete sharing and would block
    // the rename. The old backup is deleted because MoveFileW does not replace an existing file.
    file.Reset();
    const std::wstring backup = std::wstring(m_path) + L".bak";
    DeleteFileW(backup.c_str());
    MoveFileW(m_path, backup.c_str());
    file.Reset(CreateFresh(m_path));
    // No line has left the ring yet, so the lines remain for the next pass.
    if (!file) return 0;
  }
  // Take the lines (shared, not copied) and write them without holding the queue.
  std::vector<CSharedString> lines;
  lines.reserve(kRingSize);
  {
    CAutoLock queue(&m_queueLock);
    // One pass takes at most kRingSize lines; callers of Log can queue more while these are being
    // written.
    while (!QueueEmptyLocked() && static_cast<int>(lines.size()) < kRingSize) {
      lines.push_back(m_ring[m_readIndex]);
      m_ring[m_readIndex].Release();
      m_readIndex = (m_readIndex + 1) % kSlots;
    }
  }
  for (const CSharedString& line : lines) {
    const std::vector<std::uint8_t> bytes =
        plat::WideToUtf16Le(std::wstring_view(line.GetBuffer(), line.GetLength()));
    WriteAll(file.Get(), bytes.data(), bytes.size());
  }
  FlushFileBuffers(file.Get());
  return static_cast<int>(lines.size());
}

DWORD CDebugLog::WriterThread() {
  while (m_running.load()) {
    const int written = WritePass();
    bool empty = false;
    {
      CAutoLock queue(&m_queueLock);
      empty = QueueEmptyLocked();
      if (empty && m_drainedEvent != nullptr) SetEvent(m_drainedEvent);
    }
    // More lines came in while writing: another pass at once. Nothing written (the file cannot
    // be opened): wait for the next line or the timeout before trying again.
    if (empty || written == 0) WindowsFriendlyMsgWait(nullptr, &m_running, m_wakeEvent, kWriterIdleWaitMs);
  }
  // Write what is still queued before ending; a file that cannot be opened ends it.
  while (WritePass() > 0) {
  }
  {
    CAutoLock queue(&m_queueLock);
    if (m_drainedEvent != nullptr) SetEvent(m_drainedEvent);
  }
  return 0;
}

bool CDebugLog::Flush(DWORD timeoutMs) {
  HANDLE drained = nullptr;
  HANDLE wake = nullptr;
  {
    CAutoLock queue(&m_queueLock);
    // With no writer and nothing queued there is nothing to wait for, and the events may not
    // exist.
    if (QueueEmptyLocked() && !m_running.load()) return true;
    drained = m_drainedEvent;
    wake = m_wakeEvent;
  }
  if (drained == nullptr) return false;
  // The writer may be in its idle wait with lines left from a failed open; this makes it try again
  // at once.
  if (wake != nullptr) SetEvent(wake);
  return WaitForSingleObject(drained, timeoutMs) == WAIT_OBJECT_0;
}

void CDebugLog::Shutdown() {
  HANDLE thread = nullptr;
  HANDLE wake = nullptr;
  {
    // The handles are copied and the lock released before the wait, because the writer needs
    // m_queueLock to finish its last passes.
    CAutoLock queue(&m_queueLock);
    thread = m_writerThread;
    wake = m_wakeEvent;
  }
  if (wake != nullptr) SetEvent(wake);
  m_running.store(false);
  // Signalled again after the flag is cleared: a writer that used up the first signal while
  // m_running was still true could otherwise go back to its long wait.
  if (wake != nullptr) SetEvent(wake);
  if (thread == nullptr) return;
  // Joined, never killed: a writer that does not end in time is left running detached.
  if (WaitForSingleObject(thread, kWriterJoinMs) != WAIT_OBJECT_0) return;
  CloseHandle(thread);
  CAutoLock queue(&m_queueLock);
  // Add starts a writer only when this is null, so lines added during the join are just queued.
  m_writerThread = nullptr;
  if (m_wakeEvent != nullptr) CloseHandle(m_wakeEvent);
  if (m_drainedEvent != nullptr) CloseHandle(m_drainedEvent);
  m_wakeEvent = nullptr;
  m_drainedEvent = nullptr;
}

int Log(const wchar_t* format, ...) {
  // Tested before formatting, so a switched-off log costs little.
  if (!LoggingOn()) return 0;
  va_list args;
  va_start(args, format);
  LogV(true, format, args);
  va_end(args);
  return 0;
}

int StubLog(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(false, format, args);
  va_end(args);
  return 0;
}

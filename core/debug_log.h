// Debug log: callers format into memory and queue the line; one writer thread appends the
// queued lines to a UTF-16LE file and rotates it to ".bak" above the size limit.
#pragma once

#include <atomic>
#include <string>

#include "platform/sys/critical_section.h"
#include "platform/types.h"

class CSharedString;

class CDebugLog {
 public:
  static constexpr int kRingSize = 100;
  static constexpr DWORD kDefaultMaxSize = 204800;

  // fileName null: the profile's file name ("NB_BX.txt" or "NB_nbwake.txt").
  explicit CDebugLog(const wchar_t* fileName = nullptr);
  ~CDebugLog();
  CDebugLog(const CDebugLog&) = delete;
  CDebugLog& operator=(const CDebugLog&) = delete;

  // folder null or empty: the root folder "\".
  void SetPath(const wchar_t* folder);
  void SetMaxSize(DWORD bytes);
  void Add(const wchar_t* text);
  // Stops the writer after it has written what is queued; later Adds start it again.
  void Shutdown();

  DWORD WriterThread();

  // Device path of the log file.
  std::wstring GetPath() const;
  DWORD GetMaxSize() const { return m_maxSize.load(); }
  bool IsWriterStarted() const;
  // Lines overwritten before the writer took them (ring full).
  unsigned long GetDroppedCount() const { return m_dropped.load(); }
  // Waits until the writer has written every queued line; false on timeout.
  bool Flush(DWORD timeoutMs);

 private:
  bool QueueEmptyLocked() const { return m_readIndex == m_writeIndex; }
  int WritePass();  // lines written

  CSharedString* m_ring = nullptr;  // kRingSize + 1 slots: one stays free so full != empty
  int m_writeIndex = 0;
  int m_readIndex = 0;
  wchar_t* m_path = nullptr;
  std::wstring m_fileName;
  std::atomic<DWORD> m_maxSize{kDefaultMaxSize};
  HANDLE m_writerThread = nullptr;
  std::atomic<bool> m_running{false};
  HANDLE m_wakeEvent = nullptr;
  HANDLE m_drainedEvent = nullptr;
  std::atomic<unsigned long> m_dropped{0};
  mutable CRITICAL_SECTION m_queueLock;
  mutable CRITICAL_SECTION m_fileLock;
};

extern CDebugLog g_debugLog;

// printf-style (Windows meaning: %s wide, %S narrow); queued only while logging is on.
int Log(const wchar_t* format, ...);
// Log without the "Debug" test.
int StubLog(const wchar_t* format, ...);

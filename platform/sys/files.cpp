/*
 * Carries out the platform's file calls with POSIX calls on host files. A name goes through
 * Resolve to a host path, CreateFileW wraps the opened descriptor in a FileObject and registers
 * it, and later calls look that object up by handle, so the descriptor lives as long as someone
 * holds the object. Directory searches work the same way with a FindObject, which holds a finished
 * list rather than an open directory. Failures set the last error, often translated from errno,
 * before returning; _wfopen reports through errno instead. Times cross over in UnixNanosToFileTime
 * and FileTimeToUnixNanos.
 */
#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/device_paths.h"
#include "platform/sys/handle.h"
#include "platform/sys/utf.h"
#include "platform/sys/wcrt.h"

namespace plat {
namespace {

constexpr long long kEpochDiff100ns = 116444736000000000LL;  // 1601-01-01 to 1970-01-01

// Owns the descriptor and closes it when the last shared_ptr goes; copying is deleted because two
// owners would close it twice. The access flags are those asked for at opening and are checked
// before each transfer.
struct FileObject : KernelObject {
  explicit FileObject(int f, bool r, bool w) : fd(f), canRead(r), canWrite(w) {}
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
  }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;
  int fd;
  bool canRead;
  bool canWrite;
};

// A search taken as a snapshot by FindFirstFileW: files made or removed afterwards do not change
// it. next is the index of the entry FindNextFileW hands out.
struct FindObject : KernelObject {
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// lstat does not follow links, so a dangling link still counts as taking up its name.
bool ExistsHost(const std::filesystem::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool IsDirHost(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means a missing file when its folder exists, else a missing path.
DWORD ErrorFromErrno(int err, const std::filesystem::path& p) {
  switch (err) {
    case ENOENT:
      // errno comes in by value because this folder check can overwrite it.
      return IsDirHost(p.parent_path()) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    // Codes with no entry above, such as EXDEV from a rename across file systems, end here.
    default:
      return ERROR_ACCESS_DENIED;
  }
}

bool Resolve(LPCWSTR name, std::filesystem::path* host) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!ResolveDevicePath(name, host)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

// The host path a new name would take: its folder resolved, its last component as given.
bool ResolveNew(LPCWSTR name, std::filesystem::path* host) {
  // Checks the whole name first; the path it yields is then replaced, because Resolve would give
  // an existing entry's case instead of the caller's.
  if (!Resolve(name, host)) return false;
  std::wstring last = DeviceFileName(name);
  if (last.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);  // the root itself
    return false;
  }
  std::filesystem::path parent;
  if (!Resolve(DeviceParentPath(name).c_str(), &parent)) return false;
  *host = parent / WideToUtf8(last);
  return true;
}

std::shared_ptr<FileObject> LookupFile(HANDLE h) {
  auto f = LookupHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// The file behind a handle, when it was opened for this direction and the buffer is usable.
std::shared_ptr<FileObject> LookupForIo(HANDLE h, bool write, const void* buffer, DWORD bytes) {
  // Tests the handle, then the access, then the buffer, and the first failure sets the error. A
  // null buffer passes when bytes is 0.
  auto f = LookupFile(h);
  if (!f) return nullptr;
  if (!(write ? f->canWrite : f->canRead)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!buffer && bytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return f;
}

FILETIME FromTimespec(const struct timespec& ts) {
  return UnixNanosToFileTime(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

struct timespec ToTimespec(const FILETIME& ft) {
  long long ns = FileTimeToUnixNanos(ft);
  struct timespec ts;
  // tv_nsec must lie in 0 to 999999999, so negative times round down to the second before: -1 ns
  // gives tv_sec -1 and tv_nsec 999999999.
  ts.tv_sec = static_cast<time_t>(ns >= 0 ? ns / 1000000000LL : -((-ns + 999999999LL) / 1000000000LL));
  ts.tv_nsec = static_cast<long>(ns - static_cast<long long>(ts.tv_sec) * 1000000000LL);
  return ts;
}

DWORD AttributesOf(const struct stat& st) {
  // Read-only follows the owner's write bit alone, not whether this process may write.
  if (S_ISDIR(st.st_mode))
    return FILE_ATTRIBUTE_DIRECTORY | ((st.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
  return FILE_ATTRIBUTE_ARCHIVE | ((st.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
}

FILETIME CreationTime(int dirfd, const char* path, int flags, const struct stat& st) {
  struct statx sx;
  // Not every file system records a birth time; without one the last write time stands in.
  if (::statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    return UnixNanosToFileTime(static_cast<long long>(sx.stx_btime.tv_sec) * 1000000000LL +
                               sx.stx_btime.tv_nsec);
  return FromTimespec(st.st_mtim);
}

bool WriteAll(int fd, const unsigned char* p, size_t n, size_t* written) {
  size_t done = 0;
  while (done < n) {
    // write may take fewer bytes than given, so the rest is sent again. On failure errno is left
    // for the caller, which reads it to tell a full disk from other faults.
    ssize_t r = ::write(fd, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      *written = done;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  *written = done;
  return true;
}

}  // namespace

FILETIME UnixNanosToFileTime(long long unixNanos) {
  long long ticks = unixNanos / 100;
  // Division truncates toward zero, so -150 gives -1 and is lowered to -2.
  if (unixNanos % 100 < 0) --ticks;  // floor
  long long ft = ticks + kEpochDiff100ns;
  if (ft < 0) ft = 0;
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ft) & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ft) >> 32);
  return out;
}

long long FileTimeToUnixNanos(const FILETIME& ft) {
  unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // Beyond what nanoseconds since 1970 can hold: clamp.
  constexpr unsigned long long kMaxTicks = (9223372036854775807ULL / 100) + kEpochDiff100ns;
  if (ticks > kMaxTicks) ticks = kMaxTicks;
  return (static_cast<long long>(ticks) - kEpochDiff100ns) * 100;
}

// Walks both strings, remembering the last star. On a mismatch that star takes in one more
// character and matching resumes after it: "*.png" on "a.b.png" fails at "b", then succeeds from
// ".png". Letters compare without case.
bool MatchWildcard(const wchar_t* pattern, const wchar_t* name) {
  if (!pattern || !name) return false;
  // Without this, names with no dot, such as "README", would not match.
  if (std::wstring_view(pattern) == L"*.*") return true;  // the platform's "every name"
  const wchar_t* p = pattern;
  const wchar_t* n = name;
  const wchar_t* starP = nullptr;
  const wchar_t* starN = nullptr;
  while (*n) {
    if (*p == L'*') {
      starP = ++p;
      starN = n;
    } else if (*p == L'?' || (*p && ToLowerChar(*p) == ToLowerChar(*n))) {
      ++p;
      ++n;
    } else if (starP) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (*p == L'*') ++p;
  // The name is used up; leftover stars match nothing, but any other leftover pattern character
  // means failure.
  return *p == 0;
}

}  // namespace plat

using plat::FileObject;
using plat::FindObject;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
  std::filesystem::path host;
  if (!plat::Resolve(fileName, &host)) return INVALID_HANDLE_VALUE;
  bool wantRead = (desiredAccess & GENERIC_READ) != 0;
  bool wantWrite = (desiredAccess & GENERIC_WRITE) != 0;
  // With neither access bit the file is opened for reading, yet the FileObject allows no transfer;
  // size and time queries still work.
  int flags = O_CLOEXEC | (wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY);
  switch (creationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // Must be asked before open, which may create the file; the answer only affects the last error
  // below.
  bool existed = plat::ExistsHost(host);  // a missing name resolves to its folder plus the name given
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) {
    SetLastError(plat::ErrorFromErrno(errno, host));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // open accepts a directory for reading, so it is caught here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = plat::RegisterHandle(std::make_shared<FileObject>(fd, wantRead, wantWrite));
  // CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file but say so through
  // ERROR_ALREADY_EXISTS, so the last error is written on success too.
  bool reportExisted =
      existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
  SetLastError(reportExisted ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
  if (bytesRead) *bytesRead = 0;
  auto f = plat::LookupForIo(file, false, buffer, bytesToRead);
  if (!f) return FALSE;
  auto* p = static_cast<unsigned char*>(buffer);
  DWORD done = 0;
  // Keeps reading until the buffer is full or the file ends, so a short count with TRUE means end
  // of file. After a failure *bytesRead still counts what arrived.
  while (done < bytesToRead) {
    ssize_t r = ::read(f->fd, p + done, bytesToRead - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (bytesRead) *bytesRead = done;
      SetLastError(ERROR_READ_FAULT);
      return FALSE;
    }
    if (r == 0) break;
    done += static_cast<DWORD>(r);
  }
  if (bytesRead) *bytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED) {
  if (bytesWritten) *bytesWritten = 0;
  auto f = plat::LookupForIo(file, true, buffer, bytesToWrite);
  if (!f) return FALSE;
  size_t done = 0;
  bool ok = plat::WriteAll(f->fd, static_cast<const unsigned char*>(buffer), bytesToWrite, &done);
  if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
  if (!ok) {
    SetLastError(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD moveMethod) {
  auto f = plat::LookupFile(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  // The two halves form one signed 64-bit distance: high -1 with low 0xFFFFFFF6 is -10. Without
  // the high part the low one is itself signed.
  long long move = distanceHigh
                       ? static_cast<long long>(
                             (static_cast<unsigned long long>(static_cast<DWORD>(*distanceHigh)) << 32) |
                             static_cast<DWORD>(distance))
                       : static_cast<long long>(distance);
  long long base;
  if (moveMethod == FILE_BEGIN) {
    base = 0;
  } else if (moveMethod == FILE_CURRENT) {
    base = ::lseek(f->fd, 0, SEEK_CUR);
  } else if (moveMethod == FILE_END) {
    // fstat gives the end without moving the position, which stays put if the target is refused.
    struct stat st;
    base = ::fstat(f->fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  long long target = base + move;
  // Without distanceHigh the caller has only 32 bits for the result, and 0xFFFFFFFF would read as
  // INVALID_SET_FILE_POINTER, so 0xFFFFFFFE is the last position allowed.
  if (target < 0 || (!distanceHigh && target > 0xFFFFFFFELL)) {
    SetLastError(target < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<unsigned long long>(target) >> 32);
  SetLastError(ERROR_SUCCESS);  // a low part of 0xFFFFFFFF is then told apart from a failure
  return static_cast<DWORD>(static_cast<unsigned long long>(target) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file) {
  auto f = plat::LookupFile(file);
  if (!f) return FALSE;
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  // The current position becomes the length: beyond the end the file grows with zeros, before it
  // the tail is cut.
  if (!f->canWrite || pos < 0 || ::ftruncate(f->fd, pos) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  auto f = plat::LookupFile(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<unsigned long long>(st.st_size);
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  // A low part of 0xFFFFFFFF equals INVALID_FILE_SIZE; the cleared error marks it as a size.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = plat::LookupFile(file);
  if (!f) return FALSE;
  // fsync gives EINVAL for things that cannot be synced, such as a pipe; that is taken as success.
  if (::fsync(f->fd) != 0 && errno != EINVAL) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto f = plat::LookupFile(file);
  if (!f) return FALSE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // An empty path with AT_EMPTY_PATH makes statx ask about the descriptor itself.
  if (creation) *creation = plat::CreationTime(f->fd, "", AT_EMPTY_PATH, st);
  if (lastAccess) *lastAccess = plat::FromTimespec(st.st_atim);
  if (lastWrite) *lastWrite = plat::FromTimespec(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto f = plat::LookupFile(file);
  if (!f) return FALSE;
  struct timespec times[2];
  // UTIME_OMIT leaves a time as it is, so a null argument changes nothing. The creation time is
  // ignored, as futimens has no slot for it.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_nsec = UTIME_OMIT;
  if (lastAccess) times[0] = plat::ToTimespec(*lastAccess);
  if (lastWrite) times[1] = plat::ToTimespec(*lastWrite);
  if (::futimens(f->fd, times) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  std::filesystem::path host;
  if (!plat::Resolve(fileName, &host)) return FALSE;
  struct stat st;
  // lstat looks at a link itself, so a link to a folder can be deleted and its target stays.
  if (::lstat(host.c_str(), &st) != 0) {
    SetLastError(plat::ErrorFromErrno(errno, host));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host.c_str()) != 0) {
    SetLastError(plat::ErrorFromErrno(errno, host));
    return FALSE;
  }
  return TRUE;
}

namespace {

// Renames existing to the new name; the target's folder resolves case-insensitively, its last
// component keeps the case given (so a change of case alone is a rename).
BOOL MoveImpl(LPCWSTR existingName, LPCWSTR newName, bool replace) {
  // to has the new name in the caller's case, toExisting the entry that name already matches,
  // perhaps in another case. Renaming "\a\Foo.txt" to "\a\foo.txt" finds the source as toExisting
  // and still moves to foo.txt.
  std::filesystem::path from, to, toExisting;
  if (!plat::Resolve(existingName, &from) || !plat::ResolveNew(newName, &to) ||
      !plat::Resolve(newName, &toExisting))
    return FALSE;
  struct stat src;
  if (::lstat(from.c_str(), &src) != 0) {
    SetLastError(plat::ErrorFromErrno(errno, from));
    return FALSE;
  }
  struct stat dst;
  bool targetExists = ::lstat(toExisting.c_str(), &dst) == 0;
  bool sameEntry = targetExists && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino;
  if (targetExists && !sameEntry) {
    if (!replace) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(dst.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    to = toExisting;  // replace the entry that is there, in its case
  }
  if (from == to) return TRUE;
  int r;
  // A case change on a host that ignores case finds its own source under the new name, which
  // RENAME_NOREPLACE would refuse; hence the plain rename.
  if (replace || sameEntry) {
    r = ::rename(from.c_str(), to.c_str());
  } else {
    // The kernel refuses an existing target in the same step as the rename, covering one created
    // since the lstat above.
    r = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // Some file systems lack the flag and give EINVAL, older kernels ENOSYS; the target is then
    // checked separately.
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
      if (plat::ExistsHost(to)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
      }
      r = ::rename(from.c_str(), to.c_str());
    }
  }
  if (r != 0) {
    // ErrorFromErrno would turn EEXIST into ERROR_FILE_EXISTS; moves report ERROR_ALREADY_EXISTS,
    // as in the checks above.
    DWORD e = errno == EEXIST ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : plat::ErrorFromErrno(errno, to);
    SetLastError(e);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName) { return MoveImpl(existingName, newName, false); }

BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
  return MoveImpl(existingName, newName, (flags & MOVEFILE_REPLACE_EXISTING) != 0);
}

BOOL CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists) {
  std::filesystem::path from, to;
  // The target resolves to an existing entry's case, so a copy overwrites that file and does not
  // add a second one differing in case.
  if (!plat::Resolve(existingName, &from) || !plat::Resolve(newName, &to)) return FALSE;
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetLastError(plat::ErrorFromErrno(errno, from));
    return FALSE;
  }
  struct stat src;
  if (::fstat(in, &src) != 0 || S_ISDIR(src.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct stat dst;
  // stat follows links, so a target that links to the source is recognised too.
  bool existed = ::stat(to.c_str(), &dst) == 0;
  if (existed && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
    // Truncating the target would destroy the source.
    ::close(in);
    SetLastError(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0666);
  if (out < 0) {
    // Saved because close can change errno.
    int err = errno;
    ::close(in);
    SetLastError(plat::ErrorFromErrno(err, to));
    return FALSE;
  }
  std::vector<unsigned char> buf(64 * 1024);
  bool ok = true;
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ok = false;
      error = ERROR_READ_FAULT;
      break;
    }
    if (r == 0) break;
    size_t written = 0;
    if (!plat::WriteAll(out, buf.data(), static_cast<size_t>(r), &written)) {
      ok = false;
      error = errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
      break;
    }
  }
  if (ok) {
    // Set after the last write, which would otherwise change the write time. The values date from
    // before the copy read the source.
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::futimens(out, times);
  }
  ::close(in);
  // Some file systems report a failed write only at close.
  if (::close(out) != 0 && ok) {
    ok = false;
    error = ERROR_WRITE_FAULT;
  }
  if (!ok) {
    ::unlink(to.c_str());  // no half copy left behind
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  std::filesystem::path host;
  if (!plat::Resolve(pathName, &host)) return FALSE;
  if (plat::ExistsHost(host)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (::mkdir(host.c_str(), 0777) != 0) {
    int err = errno;
    // mkdir gives ENOENT when the parent is missing, so the path error needs no folder check;
    // EEXIST covers a name made since the test above.
    SetLastError(err == EEXIST   ? static_cast<DWORD>(ERROR_ALREADY_EXISTS)
                 : err == ENOENT ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND)
                                 : plat::ErrorFromErrno(err, host));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  std::filesystem::path host;
  if (!plat::Resolve(pathName, &host)) return FALSE;
  if (plat::DeviceFileName(pathName).empty()) {
    SetLastError(ERROR_ACCESS_DENIED);  // never the root
    return FALSE;
  }
  if (::rmdir(host.c_str()) != 0) {
    SetLastError(plat::ErrorFromErrno(errno, host));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  std::filesystem::path host;
  if (!plat::Resolve(fileName, &host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  // Follows links, so a link reports its target's attributes and a dangling one counts as missing.
  if (::stat(host.c_str(), &st) != 0) {
    SetLastError(plat::ErrorFromErrno(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return plat::AttributesOf(st);
}

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  if (!fileName || !findData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::wstring> parts;
  if (!plat::SplitDevicePath(fileName, &parts)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring_view raw(fileName);
  // The last component is the pattern, so the root and a name ending in a separator have none.
  // parts.empty() comes first because raw.back() needs a non-empty string.
  if (parts.empty() || raw.back() == L'\\' || raw.back() == L'/') {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring pattern = parts.back();
  std::filesystem::path dir;
  if (!plat::Resolve(plat::DeviceParentPath(fileName).c_str(), &dir)) return INVALID_HANDLE_VALUE;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto found = std::make_shared<FindObject>();
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::wstring wide = plat::Utf8ToWide(name);
    // A longer name would not fit cFileName with its terminating null.
    if (wide.size() >= MAX_PATH || !plat::MatchWildcard(pattern.c_str(), wide.c_str())) continue;
    struct stat st;
    // Describes a link's target, or the link itself when the target is missing; an entry gone
    // since readdir is skipped.
    if (::fstatat(dirfd(d), e->d_name, &st, 0) != 0 &&
        ::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = plat::AttributesOf(st);
    struct stat link;
    if (::fstatat(dirfd(d), e->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
      data.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    data.ftCreationTime = plat::CreationTime(dirfd(d), e->d_name, 0, st);
    data.ftLastAccessTime = plat::FromTimespec(st.st_atim);
    data.ftLastWriteTime = plat::FromTimespec(st.st_mtim);
    auto size = S_ISDIR(st.st_mode) ? 0ull : static_cast<unsigned long long>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::wmemcpy(data.cFileName, wide.c_str(), wide.size() + 1);
    found->entries.push_back(data);
  }
  ::closedir(d);
  if (found->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A stable order whatever the host's directory order.
  std::sort(found->entries.begin(), found->entries.end(),
            [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
              // Names equal but for case are ordered by exact characters, since a host folder may
              // hold both "A" and "a"; the order is then fully determined.
              int c = plat::CompareNoCase(a.cFileName, b.cFileName);
              return c != 0 ? c < 0 : std::wstring_view(a.cFileName) < std::wstring_view(b.cFileName);
            });
  *findData = found->entries[0];
  found->next = 1;
  HANDLE h = plat::RegisterHandle(found);
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData) {
  auto f = plat::LookupHandleAs<FindObject>(findFile);
  if (!f || !findData) {
    SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Running out is an ordinary end, told apart by ERROR_NO_MORE_FILES; *findData is then
  // untouched.
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  // The type is checked first, so a file handle passed by mistake is not released.
  if (!plat::LookupHandleAs<FindObject>(findFile) || !plat::ReleaseHandle(findFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FILE* _wfopen(const wchar_t* fileName, const wchar_t* mode) {
  if (!fileName || !mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  // Only the listed letters pass, so "rt" becomes "r" and, with the flag added below, "re"; the
  // first one kept must be r, w or a.
  std::string m;
  for (const wchar_t* p = mode; *p && *p != L','; ++p)  // ",ccs=..." is not supported
    if (std::wstring_view(L"rwa+bx").find(*p) != std::wstring_view::npos) m.push_back(static_cast<char>(*p));
  if (m.empty() || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a')) {
    errno = EINVAL;
    return nullptr;
  }
  m.push_back('e');  // close-on-exec
  std::filesystem::path host;
  if (!plat::ResolveDevicePath(fileName, &host)) {
    errno = EACCES;
    return nullptr;
  }
  return std::fopen(host.c_str(), m.c_str());
}

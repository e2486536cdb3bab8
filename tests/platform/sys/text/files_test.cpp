/*
 * Runs the Win32-style file calls on a temporary device root and checks their effects through the
 * host file system. Device paths go in, while MakeFile, ReadHost and root_ set up and inspect the
 * same files from the host side. Failures are checked by return value and in many cases by the
 * GetLastError code, which has to be read before another call replaces it. The last tests cover
 * wildcard matching and the conversion between file times and Unix time.
 */
#include "platform/sys/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/handle.h"
#include "platform/testing/test_os.h"
#include "temp_root.h"

namespace {

using Files = TempDeviceRoot;

// Shares for reading only and uses normal attributes. The caller owns the returned handle and
// closes it.
HANDLE Open(const wchar_t* path, DWORD access, DWORD disposition) {
  return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads from the current position and leaves the pointer at the end. A failed read ends the loop
// just as the end of the file does, so an error shows up as short text. From offset 5 of a 20-byte
// file the reads return 7, 7, 1 and then 0 bytes.
std::string ReadAll(HANDLE h) {
  std::string out;
  char buf[7];  // small on purpose: several reads
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  return out;
}

TEST_F(Files, Dispositions) {
  struct Step {
    DWORD disposition;
    bool opens;
    DWORD error;        // GetLastError after the call
    const char* after;  // content once "new" has been written (nullptr: file absent)
  };
  // Each step runs on the state the previous one left; writes "new" when it opens.
  const Step steps[] = {
      {OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {CREATE_NEW, true, ERROR_SUCCESS, "new"},
      {CREATE_NEW, false, ERROR_FILE_EXISTS, "new"},
      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "new"},  // writes over the start
      {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, "new"},
      {OPEN_EXISTING, true, ERROR_SUCCESS, "new"},
      {TRUNCATE_EXISTING, true, ERROR_SUCCESS, "new"},
  };
  for (const Step& s : steps) {
    HANDLE h = Open(L"\\f.txt", GENERIC_READ | GENERIC_WRITE, s.disposition);
    // Saved at once, since the write and close below may change it. The steps that expect
    // ERROR_SUCCESS after a failed one also show that a plain successful open resets the code.
    DWORD err = GetLastError();
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, s.opens) << s.disposition;
    EXPECT_EQ(err, s.error) << s.disposition;
    if (h != INVALID_HANDLE_VALUE) {
      DWORD n = 0;
      // The pointer starts at 0 after each open, so OPEN_ALWAYS replaces the old "new" instead of
      // producing "newnew".
      EXPECT_TRUE(WriteFile(h, "new", 3, &n, nullptr));
      EXPECT_EQ(n, 3u);
      EXPECT_TRUE(CloseHandle(h));
    }
    if (s.after) {
      EXPECT_EQ(ReadHost("f.txt"), s.after) << s.disposition;
    } else {
      EXPECT_FALSE(std::filesystem::exists(root_ / "f.txt"));
    }
  }
  EXPECT_EQ(Open(L"\\f.txt", GENERIC_READ, 99), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A missing folder is told apart from a missing file, and CREATE_ALWAYS does not create folders.
  EXPECT_EQ(Open(L"\\nofolder\\f.txt", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, ReadWriteSeekAndSize) {
  HANDLE h = Open(L"/data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789abcdefghij", 20, &n, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), 20u);
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  EXPECT_EQ(ReadAll(h), "56789abcdefghij");
  // Offsets from the end count from the size: 20 - 3 = 17. ReadAll then leaves the pointer at 20,
  // so moving by -20 from there gives 0.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 17u);
  EXPECT_EQ(ReadAll(h), "hij");
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), 0u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // 64-bit moves go through the high part.
  LONG high = 1;
  // High part 1 with low part 0 is offset 4 GiB, far past the 20 bytes; seeking there is allowed
  // and does not by itself grow the file. The call returns the low half and stores the high half
  // in the variable.
  EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_BEGIN), 0u);
  EXPECT_EQ(high, 1);
  // With a high part, a low half of 0xFFFFFFFF can be a valid position, so callers tell success by
  // the error code. It has to be cleared here after the negative seek above.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  high = 0;
  EXPECT_EQ(SetFilePointer(h, 10, &high, FILE_BEGIN), 10u);
  // Cuts the file at the current pointer, 10, which leaves "0123456789". The pointer stays there,
  // so the read below starts exactly at the end.
  EXPECT_TRUE(SetEndOfFile(h));
  // Starts at a nonzero value so that the 0 expected below must have been written by the call.
  DWORD sizeHigh = 7;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 10u);
  EXPECT_EQ(sizeHigh, 0u);
  EXPECT_TRUE(FlushFileBuffers(h));
  // Reading at the end succeeds with 0 bytes.
  char c;
  EXPECT_TRUE(ReadFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(ReadHost("data.bin"), "0123456789");
}

TEST_F(Files, AccessModesAndBadHandles) {
  MakeFile("ro.txt", "abc");
  HANDLE r = Open(L"\\ro.txt", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Opened for writing while r is still open with read sharing only; the close of w below expects
  // this to succeed.
  HANDLE w = Open(L"\\ro.txt", GENERIC_WRITE, OPEN_EXISTING);
  char buf[4];
  EXPECT_FALSE(ReadFile(w, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // No handle may be opened between these closes and the checks on r below, because a reused value
  // could make r valid again.
  EXPECT_TRUE(CloseHandle(r));
  EXPECT_TRUE(CloseHandle(w));
  // A closed handle is dead for every call.
  EXPECT_FALSE(ReadFile(r, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetFileSize(r, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(r));
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 4, &n, nullptr));
  // A folder is not a file.
  std::filesystem::create_directories(root_ / "Folder");
  // The name matches "Folder" despite its case, so the refusal is about the kind of entry and not
  // a failed lookup.
  EXPECT_EQ(Open(L"\\folder", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, DescriptorsAreCloseOnExec) {
  HANDLE h = Open(L"\\c.txt", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Find our descriptor: the newest one pointing at c.txt.
  bool found = false;
  // Each entry in this Linux folder is a link named after a descriptor number and pointing at the
  // open file. The error_code overload lets the loop skip an entry that cannot be read instead of
  // throwing.
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(e.path(), ec);
    // The kernel reports the resolved path, so this comparison relies on root_ containing no
    // symbolic links.
    if (ec || target != root_ / "c.txt") continue;
    int fd = std::stoi(e.path().filename().string());
    EXPECT_TRUE(plat::test_os::IsCloseOnExec(fd));
    found = true;
  }
  // Without this the test would pass with no descriptor checked at all.
  EXPECT_TRUE(found);
  CloseHandle(h);
  FILE* f = _wfopen(L"\\C.TXT", L"rb");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(plat::test_os::IsCloseOnExec(f));
  std::fclose(f);
}

TEST_F(Files, CaseInsensitiveOpenAndHostileNames) {
  MakeFile("Program Files/QORV/Nimbrel/cache/1.PNG", "png");
  HANDLE h = Open(L"\\program files\\qorv\\nimbrel\\cache\\1.png", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(h), "png");
  CloseHandle(h);
  // Creating keeps the folders' case and does not make a second folder.
  h = Open(L"\\PROGRAM FILES\\qorv\\nimbrel\\cache\\2.png", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The new file landed in the existing folder, and the requested spelling of that folder was not
  // created beside it.
  EXPECT_TRUE(std::filesystem::exists(root_ / "Program Files/QORV/Nimbrel/cache/2.png"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "PROGRAM FILES"));

  // Puts a real file next to the root, so the failures below are refusals and not missing files.
  // The final read shows that it was neither deleted nor changed.
  MakeFile("../outside.txt", "secret");
  EXPECT_EQ(Open(L"..\\outside.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(Open(L"\\..\\..\\x", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(L"\\..\\outside.txt"));
  EXPECT_EQ(_wfopen(L"..\\outside.txt", L"r"), nullptr);
  EXPECT_EQ(ReadHost("../outside.txt"), "secret");
}

TEST_F(Files, DeleteMoveCopy) {
  MakeFile("a.txt", "alpha");
  MakeFile("b.txt", "beta");
  EXPECT_FALSE(MoveFileW(L"\\a.txt", L"\\B.TXT"));  // target exists (in another case)
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The replaced file keeps its name on disk: the target resolves to b.txt, which now holds the
  // text of a.txt.
  EXPECT_TRUE(MoveFileExW(L"\\a.txt", L"\\B.TXT", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHost("b.txt"), "alpha");
  EXPECT_FALSE(std::filesystem::exists(root_ / "a.txt"));
  // Source and target resolve to the same file here. That must not count as an existing target, or
  // a change of case would be impossible.
  EXPECT_TRUE(MoveFileW(L"\\b.txt", L"\\B.txt"));  // a change of case alone renames
  EXPECT_TRUE(std::filesystem::exists(root_ / "B.txt"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "b.txt"));
  EXPECT_FALSE(MoveFileW(L"\\none", L"\\x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // TRUE means fail if the target exists, so the same call succeeds once and then reports
  // ERROR_FILE_EXISTS.
  EXPECT_TRUE(CopyFileW(L"\\b.txt", L"\\c.txt", TRUE));
  EXPECT_EQ(ReadHost("c.txt"), "alpha");
  EXPECT_FALSE(CopyFileW(L"\\b.txt", L"\\c.txt", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // Longer than "alpha" on purpose: a copy that did not truncate the target would leave the tail
  // of this text behind.
  MakeFile("d.txt", "a much longer text than alpha");
  EXPECT_TRUE(CopyFileW(L"\\b.txt", L"\\d.txt", FALSE));
  EXPECT_EQ(ReadHost("d.txt"), "alpha");
  // Copying a file onto itself must not truncate it.
  EXPECT_FALSE(CopyFileW(L"\\b.txt", L"\\B.TXT", FALSE));
  EXPECT_EQ(ReadHost("B.txt"), "alpha");
  // The copy keeps the last write time.
  HANDLE s = Open(L"\\b.txt", GENERIC_READ, OPEN_EXISTING);
  HANDLE c = Open(L"\\c.txt", GENERIC_READ, OPEN_EXISTING);
  FILETIME ts{}, tc{};
  ASSERT_TRUE(GetFileTime(s, nullptr, nullptr, &ts));
  ASSERT_TRUE(GetFileTime(c, nullptr, nullptr, &tc));
  EXPECT_EQ(ts.dwLowDateTime, tc.dwLowDateTime);
  EXPECT_EQ(ts.dwHighDateTime, tc.dwHighDateTime);
  CloseHandle(s);
  CloseHandle(c);

  EXPECT_TRUE(DeleteFileW(L"\\C.TXT"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "c.txt"));
  EXPECT_FALSE(DeleteFileW(L"\\c.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(L"\\no\\c.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, DirectoriesAndAttributes) {
  EXPECT_TRUE(CreateDirectoryW(L"\\Skins", nullptr));
  EXPECT_FALSE(CreateDirectoryW(L"\\skins", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Creates one level at a time: the parent a does not exist, so b is refused.
  EXPECT_FALSE(CreateDirectoryW(L"\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryW(L"\\skins\\47002", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "Skins/47002"));

  EXPECT_EQ(GetFileAttributesW(L"\\SKINS"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(L"\\"), FILE_ATTRIBUTE_DIRECTORY);
  MakeFile("Skins/x.nbc");
  EXPECT_EQ(GetFileAttributesW(L"\\skins\\X.NBC") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // Leaves the file without write permission, which is reported as the read-only attribute.
  std::filesystem::permissions(root_ / "Skins/x.nbc", std::filesystem::perms::owner_read);
  EXPECT_TRUE(GetFileAttributesW(L"\\skins\\x.nbc") & FILE_ATTRIBUTE_READONLY);
  // INVALID_FILE_ATTRIBUTES has all bits set, so a caller must compare with it before testing
  // single bits, or a missing file would look like a folder.
  EXPECT_EQ(GetFileAttributesW(L"\\skins\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_FALSE(DeleteFileW(L"\\skins"));  // not a file
  // Skins still holds 47002 and x.nbc. The empty subfolder can be removed, but the device root
  // cannot.
  EXPECT_FALSE(RemoveDirectoryW(L"\\skins"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(RemoveDirectoryW(L"\\skins\\47002"));
  EXPECT_FALSE(RemoveDirectoryW(L"\\"));
}

TEST_F(Files, FindWithWildcards) {
  MakeFile("icons/A1.png", "12345");
  MakeFile("icons/b2.PNG");
  MakeFile("icons/c3.tga");
  MakeFile("icons/noext");
  std::filesystem::create_directories(root_ / "icons/Sub");
  // Collects the names in the order they are returned. FindFirstFileW already delivers the first
  // entry, hence the do loop; with no match there is no handle to close and the list is empty.
  auto list = [](const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileW(h, &fd));
    // FindNextFileW returns FALSE both at the end and on an error; this code tells them apart.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  };
  using V = std::vector<std::wstring>;
  EXPECT_EQ(list(L"\\icons\\*.png"), (V{L"A1.png", L"b2.PNG"}));
  // The order ignores case: by byte value Sub would come before b2.PNG. "*.*" also takes names
  // without a dot, and the entries "." and ".." are not listed.
  EXPECT_EQ(list(L"\\ICONS\\*.*"), (V{L"A1.png", L"b2.PNG", L"c3.tga", L"noext", L"Sub"}));
  EXPECT_EQ(list(L"\\icons\\*"), (V{L"A1.png", L"b2.PNG", L"c3.tga", L"noext", L"Sub"}));
  EXPECT_EQ(list(L"\\icons\\?2.*"), (V{L"b2.PNG"}));
  EXPECT_EQ(list(L"\\icons\\a1.PNG"), (V{L"A1.png"}));
  EXPECT_EQ(list(L"\\icons\\*3*"), (V{L"c3.tga"}));

  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(L"\\icons\\a1.png", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(h);
  h = FindFirstFileW(L"\\icons\\sub", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  FindClose(h);
  // Created after the listings above so that it does not appear in them. A link to a folder
  // carries both the directory and the reparse point bit, so a caller walking the tree can
  // recognise it and avoid following it.
  std::filesystem::create_directory_symlink(root_ / "icons/Sub", root_ / "icons/link");
  h = FindFirstFileW(L"\\icons\\link", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  FindClose(h);

  // An existing folder with no match gives ERROR_FILE_NOT_FOUND, a missing folder
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(L"\\icons\\*.bmp", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(L"\\nothere\\*.*", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(L"\\..\\*", &fd), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(Files, WildcardMatching) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* name;
    bool match;
  };
  // The pattern has to cover the whole name: "*.png" fails on "x.png.bak" and "a*b*c" on "aXbY",
  // which has no final c. "*" may match nothing, while "?" needs exactly one character.
  const Case cases[] = {
      {L"*.*", L"noext", true},   {L"*.png", L"X.PNG", true},   {L"*.png", L"x.png.bak", false},
      {L"a*b*c", L"aXbYc", true}, {L"a*b*c", L"aXbY", false},   {L"?", L"", false},
      {L"*", L"", true},          {L"m6.TGA", L"M6.tga", true}, {L"**x", L"abx", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(Files, FileTimesSince1601) {
  // 2001-01-01 00:00:00 UTC is 978307200 s after 1970.
  FILETIME ft = plat::UnixNanosToFileTime(978307200LL * 1000000000LL);
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // File times count 100 ns ticks from 1601, which is 11644473600 s before 1970: (11644473600 +
  // 978307200) * 10000000 = 126227808000000000.
  EXPECT_EQ(ticks, 126227808000000000ULL);
  EXPECT_EQ(plat::FileTimeToUnixNanos(ft), 978307200LL * 1000000000LL);
  FILETIME far = {0xFFFFFFFFu, 0xFFFFFFFFu};  // beyond what the host time holds: clamped, no overflow
  EXPECT_GT(plat::FileTimeToUnixNanos(far), 0);

  HANDLE h = Open(L"\\t.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A null pointer leaves that time alone, so just the last write time is set.
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  FILETIME back{}, access{}, created{};
  EXPECT_TRUE(GetFileTime(h, &created, &access, &back));
  EXPECT_EQ(back.dwLowDateTime, ft.dwLowDateTime);
  EXPECT_EQ(back.dwHighDateTime, ft.dwHighDateTime);
  EXPECT_NE(access.dwHighDateTime, 0u);
  EXPECT_NE(created.dwHighDateTime, 0u);
  CloseHandle(h);
  // Reads the time through the standard library as well, so an error that cancels out between
  // SetFileTime and GetFileTime would still show.
  const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(root_ / "t.txt"));
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(written).time_since_epoch().count(), 978307200);
}

}  // namespace

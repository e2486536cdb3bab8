/*
 * Checks the reference-counted wide string: how it shares blocks, when it copies them, and that
 * its text stays right through each edit. Copies point at one counted block, and an edit has to
 * give the edited string its own block so that the other holders keep their text. Empty strings
 * all point at one static block that is neither counted nor written. Many tests therefore keep a
 * second string on the same block, and ExpectSound confirms these rules after an operation. The
 * last test repeats the sharing on several threads.
 */
#include "core/shared_string.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// What a string must always satisfy: an empty one points at the shared block, a non-empty one
// at a counted block whose length and terminator agree with its text.
void ExpectSound(const CSharedString& s) {
  if (s.GetLength() == 0) {
    EXPECT_TRUE(s.IsSharedEmpty());
    EXPECT_EQ(s.GetRefCount(), 0);
  } else {
    EXPECT_FALSE(s.IsSharedEmpty());
    EXPECT_GE(s.GetRefCount(), 1);
    EXPECT_EQ(wcslen(s.GetBuffer()), static_cast<size_t>(s.GetLength()));
  }
  // The empty block serves every empty string in the process, so a stray count or write would
  // damage unrelated strings. It is checked on each call, whatever string was passed.
  EXPECT_EQ(g_emptyStringData.refCount, 0);
  EXPECT_EQ(g_emptyStringData.length, 0);
  EXPECT_EQ(g_emptyStringData.text[0], L'\0');
}

TEST(SharedString, BlockLayout) {
  CSharedString s(L"abc");
  // The string holds a pointer to the text, and the count and the length lie directly before it as
  // two LONGs. Stepping back over both reaches the start of the block.
  const auto* block = reinterpret_cast<const CSharedStringData*>(
      reinterpret_cast<const unsigned char*>(s.GetBuffer()) - 2 * sizeof(LONG));
  EXPECT_EQ(block->refCount, 1);
  EXPECT_EQ(block->length, 3);
  EXPECT_EQ(s.GetBuffer()[3], L'\0');
  // Three characters need four wchar_t, because the terminator is stored but not counted in the
  // length.
  EXPECT_EQ(CSharedString::BlockBytes(3), 2 * sizeof(LONG) + 4 * sizeof(wchar_t));
  EXPECT_TRUE(CSharedString().IsSharedEmpty());
}

TEST(SharedString, InitForms) {
  struct Case {
    const wchar_t* text;
    int n;
    const wchar_t* expect;
  };
  // A length of -1 means up to the terminator. Another negative length, a length of 0 or a null
  // text gives the empty string.
  const Case cases[] = {
      {L"hello", -1, L"hello"}, {L"hello", 3, L"hel"}, {L"hello", 0, L""}, {nullptr, -1, L""},
      {nullptr, 5, L""},        {L"hello", -2, L""},   {L"", -1, L""},
  };
  for (const Case& c : cases) {
    CSharedString s;
    s.Init(c.text, c.n);
    EXPECT_STREQ(s.GetBuffer(), c.expect);
    EXPECT_EQ(s.GetRefCount(), c.expect[0] ? 1 : 0);
    ExpectSound(s);
  }
  // Embedded characters past n are not read.
  const wchar_t partial[] = {L'a', L'b'};
  // The array has no terminator, so any read beyond the two given characters would leave it.
  CSharedString s(partial, 2);
  EXPECT_STREQ(s.GetBuffer(), L"ab");
}

TEST(SharedString, CopiesShareAndCount) {
  CSharedString a(L"text");
  {
    CSharedString b(a);
    CSharedString c;
    c = a;
    EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
    EXPECT_EQ(a.GetBuffer(), c.GetBuffer());
    // One hold each for a, b and c.
    EXPECT_EQ(a.GetRefCount(), 3);
    // Self-assignment and assignment between sharers change no count.
    c = c;
    b = c;
    EXPECT_EQ(a.GetRefCount(), 3);
  }
  EXPECT_EQ(a.GetRefCount(), 1);
  CSharedString empty;
  CSharedString e2(empty);
  e2 = empty;
  EXPECT_EQ(g_emptyStringData.refCount, 0);  // never counted
  // The last hold on "text" goes here, and the string must return to the shared empty block, not
  // to a counted block of length 0.
  a = empty;
  ExpectSound(a);
  CSharedString moved(std::move(e2));
  CSharedString m(L"m");
  CSharedString taken(std::move(m));
  EXPECT_STREQ(taken.GetBuffer(), L"m");
  EXPECT_EQ(taken.GetRefCount(), 1);
  // The source of a move has to be empty again, or its destructor would drop the hold that the new
  // owner now has.
  ExpectSound(m);
}

TEST(SharedString, ReleaseOfSharedBlockKeepsOtherOwner) {
  CSharedString a(L"shared");
  CSharedString b(a);
  a.Release();
  ExpectSound(a);
  EXPECT_STREQ(b.GetBuffer(), L"shared");
  EXPECT_EQ(b.GetRefCount(), 1);
  a.Release();  // twice is harmless
  ExpectSound(a);
}

TEST(SharedString, Append) {
  CSharedString s;
  s.Append(L"abc", -1);
  EXPECT_STREQ(s.GetBuffer(), L"abc");
  EXPECT_EQ(s.GetRefCount(), 1);
  EXPECT_EQ(s.GetLength(), 3);
  // This second holder makes the next Append build a new block; extending the old one in place
  // would change both strings.
  CSharedString other(s);
  s.Append(L"defgh", 2);
  EXPECT_STREQ(s.GetBuffer(), L"abcde");
  EXPECT_STREQ(other.GetBuffer(), L"abc");  // the sharer keeps its text
  EXPECT_EQ(other.GetRefCount(), 1);
  // The three appends that follow add nothing, so they must keep the very same block and not just
  // equal text.
  const wchar_t* before = s.GetBuffer();
  s.Append(L"x", 0);
  s.Append(nullptr, -1);
  s.Append(L"", -1);
  EXPECT_EQ(s.GetBuffer(), before);
  // Appending a string to itself reads the old block before dropping it.
  s.Append(s.GetBuffer(), -1);
  EXPECT_STREQ(s.GetBuffer(), L"abcdeabcde");
  s += L"!";
  s += other;
  EXPECT_STREQ(s.GetBuffer(), L"abcdeabcde!abc");
  ExpectSound(s);
}

TEST(SharedString, Concatenation) {
  CSharedString a(L"left");
  CSharedString b(L"right");
  CSharedString c = a + b;
  CSharedString d = a + L"-x";
  CSharedString e = CSharedString() + L"";
  EXPECT_STREQ(c.GetBuffer(), L"leftright");
  EXPECT_STREQ(d.GetBuffer(), L"left-x");
  EXPECT_STREQ(a.GetBuffer(), L"left");
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(c.GetRefCount(), 1);
  ExpectSound(e);
  CSharedString f = a + CSharedString();  // nothing appended: shares a's block
  EXPECT_EQ(f.GetBuffer(), a.GetBuffer());
  EXPECT_EQ(a.GetRefCount(), 2);
}

// Only a length from 0 to 5 shortens the six characters. A negative length, or one at or past the
// end, leaves the string on its block, still shared.
TEST(SharedString, Truncate) {
  struct Case {
    int n;
    const wchar_t* expect;
  };
  const Case cases[] = {{3, L"abc"}, {1, L"a"}, {0, L""}, {6, L"abcdef"}, {7, L"abcdef"}, {-1, L"abcdef"}};
  for (const Case& c : cases) {
    CSharedString s(L"abcdef");
    CSharedString sharer(s);
    const wchar_t* before = s.GetBuffer();
    s.Truncate(c.n);
    EXPECT_STREQ(s.GetBuffer(), c.expect) << c.n;
    EXPECT_STREQ(sharer.GetBuffer(), L"abcdef");
    if (c.n < 0 || c.n >= 6) {
      EXPECT_EQ(s.GetBuffer(), before) << "changed nothing";
    }
    ExpectSound(s);
  }
}

TEST(SharedString, Trim) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  // White space here follows Unicode, so the no-break space and the ideographic space are trimmed
  // as well. Blanks inside the text stay, as in "x y".
  const Case cases[] = {
      {L"  a  ", L"a"},
      {L"a   ", L"a"},
      {L"   ", L""},
      {L"", L""},
      {L"\t\r\n x y \v\f", L"x y"},
      {L"\u00a0z\u3000", L"z"},
      {L"  lead", L"lead"},
      {L"same", L"same"},
      {L"\u200bz", L"\u200bz"},  // zero width space is not white space
  };
  for (const Case& c : cases) {
    CSharedString s(c.in);
    // Trimming must not move or cut the text in place, because the sharer still reads the old
    // block with its blanks.
    CSharedString sharer(s);
    s.Trim();
    EXPECT_STREQ(s.GetBuffer(), c.out) << c.in;
    EXPECT_EQ(s.GetLength(), static_cast<int>(wcslen(c.out)));
    EXPECT_STREQ(sharer.GetBuffer(), c.in);
    ExpectSound(s);
  }
}

TEST(SharedString, FormatGrowsPastTheOldBuffer) {
  CSharedString s(L"old");
  // In this wide format %s takes a wide argument and %S a narrow one, as in the Windows wide
  // functions.
  s.Format(L"%s=%d (%.1f) %S", L"temp", -5, 21.55, "narrow");
  EXPECT_STREQ(s.GetBuffer(), L"temp=-5 (21.6) narrow");
  std::wstring big(3000, L'q');
  s.Format(L"[%s]", big.c_str());
  // 3000 characters and two brackets make 3002, so the closing bracket is at index 3001. The
  // buffer has to grow far beyond the three characters it began with.
  EXPECT_EQ(s.GetLength(), 3002);
  EXPECT_EQ(s.GetBuffer()[3001], L']');
  // A format of its own text reads it before the old block goes.
  s = L"self";
  s.Format(L"%s+%s", s.GetBuffer(), s.GetBuffer());
  EXPECT_STREQ(s.GetBuffer(), L"self+self");
  // An empty result has to go back to the shared empty block.
  s.Format(L"");
  ExpectSound(s);
}

TEST(SharedString, MakeUniqueAndWritableBuffer) {
  CSharedString a(L"shared");
  CSharedString b(a);
  b.MakeUnique();
  EXPECT_NE(a.GetBuffer(), b.GetBuffer());
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(b.GetRefCount(), 1);
  wchar_t* w = b.GetWritableBuffer();
  ASSERT_NE(w, nullptr);
  w[0] = L'S';
  EXPECT_STREQ(a.GetBuffer(), L"shared");
  EXPECT_STREQ(b.GetBuffer(), L"Shared");
  // Through GetWritableBuffer alone, too.
  CSharedString c(a);
  // The string still shares its block at this point, so GetWritableBuffer has to make a private
  // copy before it returns; otherwise the write would show in the other string too.
  c.GetWritableBuffer()[1] = L'H';
  EXPECT_STREQ(a.GetBuffer(), L"shared");
  EXPECT_STREQ(c.GetBuffer(), L"sHared");
  const wchar_t* own = c.GetBuffer();
  c.MakeUnique();  // already private: nothing
  EXPECT_EQ(c.GetBuffer(), own);
  CSharedString empty;
  EXPECT_EQ(empty.GetWritableBuffer(), nullptr);  // the shared empty block is never written
  empty.MakeUnique();
  ExpectSound(empty);
}

TEST(SharedString, Comparison) {
  CSharedString a(L"Skins");
  EXPECT_TRUE(a == L"Skins");
  EXPECT_FALSE(a == L"skins");
  EXPECT_EQ(a.CompareNoCase(L"SKINS"), 0);
  EXPECT_LT(a.Compare(L"T"), 0);
  EXPECT_TRUE(a == CSharedString(L"Skins"));
  EXPECT_FALSE(a == CSharedString(L"Skin"));
  // A null pointer compares as an empty text.
  EXPECT_TRUE(CSharedString() == nullptr);
  EXPECT_STREQ(static_cast<const wchar_t*>(a), L"Skins");
}

TEST(SharedString, BlocksSharedAcrossThreads) {
  // Copies made and dropped on many threads at once leave the count exact.
  CSharedString master(L"from the worker");
  constexpr int kThreads = 8, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&master] {
      for (int i = 0; i < kRounds; ++i) {
        // Each round takes two more holds on the master block and drops both at its end. After the
        // join only the master's own hold may be left, so a single lost or doubled change would
        // show as a count other than 1.
        CSharedString copy(master);
        CSharedString other;
        other = copy;
        // Now and then a thread leaves the shared block and writes to its own copy while others
        // still read the original, whose text is compared at the end.
        if (i % 64 == 0) {
          other.MakeUnique();
          other.GetWritableBuffer()[0] = L'F';
          EXPECT_EQ(other.GetRefCount(), 1);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(master.GetRefCount(), 1);
  EXPECT_STREQ(master.GetBuffer(), L"from the worker");

  // Ownership handed from thread to thread: the last owner frees (checked by the sanitizer build).
  std::vector<CSharedString> slots(kThreads);
  {
    CSharedString shared(L"handed over");
    for (auto& slot : slots) slot = shared;
    // Eight slots and the local string make nine holds. The local one ends with this scope, so the
    // slots are the only owners when the threads start.
    EXPECT_EQ(shared.GetRefCount(), kThreads + 1);
  }
  // The old threads are already joined and cannot be joined again, so they must leave the list
  // before it is reused.
  threads.clear();
  // Each thread touches only its own slot; what they share is the count in the block.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&slots, t] { slots[t].Release(); });
  for (auto& th : threads) th.join();
  for (auto& slot : slots) ExpectSound(slot);
}

}  // namespace

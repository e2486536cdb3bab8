// Language texts filled with one value: only the first "%s" is a placeholder.
#include "core/language_format.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageFormatTest, OnlyTheFirstStringPlaceholderIsFilled) {
  const struct {
    const wchar_t* format;
    const wchar_t* value;
    const wchar_t* expected;
  } cases[] = {
      {L"Next download after %s", L"Today 18:00", L"Next download after Today 18:00"},
      {L"%s", L"x", L"x"},
      {L"no placeholder", L"x", L"no placeholder"},
      // What a faulty translation may hold stands as written.
      {L"%d%% at %s, %s, %n %S", L"18:00", L"%d%% at 18:00, %s, %n %S"},
      {L"%", L"x", L"%"},
      {L"50%s", nullptr, L"50"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillLanguageFormat(c.format, c.value), c.expected);
  EXPECT_EQ(FillLanguageFormat(nullptr, L"x"), L"");
}

}  // namespace

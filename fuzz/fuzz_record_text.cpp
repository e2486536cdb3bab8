// The record texts of a location key: the tokenizer's fields, and both record forms parsed,
// written back and parsed again (what the writer makes of a parsed valid record reads back as
// itself).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_text.h"
#include "weatherdata/record_text.h"
#include "weatherdata/weather_record.h"

namespace {

void CheckFields(const std::wstring& text) {
  CRecordTokenizer tokens(text.c_str());
  std::wstring field;
  size_t total = 0;
  while (tokens.Next(&field)) {
    if (field.empty() || field.find(L'|') != std::wstring::npos) std::abort();
    total += field.size();
    if (total > static_cast<size_t>(kMaxRecordTextChars)) std::abort();
  }
  CRecordTokenizer bounded(text.c_str());
  wchar_t small[4];
  while (bounded.Next(small, 4))
    if (small[3] != 0 && std::wcslen(small) > 3) std::abort();
}

template <class Parse, class Write>
void CheckRoundTrip(const std::wstring& text, Parse parse, Write write) {
  CWeatherRecord first;
  parse(first, text.c_str());
  // The writer is for the records the updater makes: valid ones (a date of 2001 to 2999, or a
  // climate month).
  if (!first.IsValid()) return;
  const std::wstring written = write(first);
  CWeatherRecord second;
  parse(second, written.c_str());
  if (write(second) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = fuzzing::WideText(data, size);
  CheckFields(text);
  CheckRoundTrip(
      text, [](CWeatherRecord& r, const wchar_t* t) { r.ParseForecastText(t); }, &FormatForecastRecordText);
  CheckRoundTrip(
      text, [](CWeatherRecord& r, const wchar_t* t) { r.ParseCurrentText(t); }, &FormatCurrentRecordText);
  return 0;
}

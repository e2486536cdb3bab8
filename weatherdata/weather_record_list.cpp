#include "weatherdata/weather_record_list.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "platform/sys/system_time.h"

namespace {

SYSTEMTIME NowUtc() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

// Seconds on the scale HoursBetween counts by: a before b exactly when TimeKey(a) < TimeKey(b),
// and HoursBetween(a, b) is 0 exactly when the keys are equal. Days are DaysBetween's day count
// (1 on 2005-01-01, 0 for every earlier date), milliseconds are ignored.
std::int64_t TimeKey(const SYSTEMTIME& t) {
  std::int64_t days = 0;
  if (t.wYear >= 2005 && t.wMonth >= 1 && t.wMonth <= 12) {
    static const std::int64_t kBase = plat::DaysFromCivil(2005, 1, 1) - 1;
    days = plat::DaysFromCivil(t.wYear, t.wMonth, 1) - kBase + t.wDay - 1;
  } else {
    // Months outside the calendar count as the day count counts them.
    static constexpr SYSTEMTIME kOrigin{2000, 1, 0, 1, 0, 0, 0, 0};
    days = DaysBetween(&t, &kOrigin);
  }
  return days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

std::uint64_t KindAndTime(const CWeatherRecord& r) {
  return static_cast<std::uint64_t>(TimeKey(r.time)) << 1 | (r.hasTime ? 1u : 0u);
}

// The exchange sort's order (for every i < j, records i and j swapped when i is later), reached
// with one comparison of numbers per pair instead of two records: only for a list that holds
// records of equal time out of order, whose order among each other this sort decides.
void ExchangeOrder(std::vector<std::int64_t>& keys, std::vector<int>& order) {
  for (size_t i = 0; i < keys.size(); ++i) {
    for (size_t j = i + 1; j < keys.size(); ++j) {
      if (keys[i] > keys[j]) {
        std::swap(keys[i], keys[j]);
        std::swap(order[i], order[j]);
      }
    }
  }
}

}  // namespace

void CWeatherRecordList::Clear() {
  records_.reset();
  capacity_ = count_ = cursor_ = current_ = 0;
  DropIndex();
}

bool CWeatherRecordList::Grow() {
  std::unique_ptr<CWeatherRecord[]> grown(new (std::nothrow) CWeatherRecord[capacity_ + kRecordListStep]);
  if (!grown) return false;
  // Whole moves: an invalid record keeps its slot instead of being lost or duplicated.
  for (int i = 0; i < count_; ++i) grown[i] = std::move(records_[i]);
  records_ = std::move(grown);
  capacity_ += kRecordListStep;
  return true;
}

bool CWeatherRecordList::Shrink() {
  if (capacity_ <= count_ + kRecordListStep) return true;
  if (count_ == 0) {
    records_.reset();
    capacity_ = 0;
    return true;
  }
  std::unique_ptr<CWeatherRecord[]> shrunk(new (std::nothrow) CWeatherRecord[count_]);
  if (!shrunk) return false;
  for (int i = 0; i < count_; ++i) shrunk[i] = std::move(records_[i]);
  records_ = std::move(shrunk);
  capacity_ = count_;
  return true;
}

void CWeatherRecordList::IndexRecord(int index, std::uint64_t at) {
  const CWeatherRecord& r = records_[index];
  firstAt_.try_emplace(at, index);
  if (r.IsClimate()) {
    if (firstOfMonth_[r.time.wMonth] < 0) firstOfMonth_[r.time.wMonth] = index;
  } else {
    firstDatedAt_.try_emplace(at, index);
  }
}

int CWeatherRecordList::MergeTarget(const CWeatherRecord& record, std::uint64_t at, bool* merge) {
  if (!indexed_) {
    firstAt_.clear();
    firstDatedAt_.clear();
    std::fill(std::begin(firstOfMonth_), std::end(firstOfMonth_), -1);
    for (int i = 0; i < count_; ++i) IndexRecord(i, KindAndTime(records_[i]));
    indexed_ = true;
  }
  *merge = false;
  if (!record.IsClimate()) {
    // Any record of the same kind and time, a climate record included.
    auto it = firstAt_.find(at);
    return it == firstAt_.end() ? -1 : it->second;
  }
  // A climate record passes over the climate records of other months.
  auto it = firstDatedAt_.find(at);
  const int dated = it == firstDatedAt_.end() ? -1 : it->second;
  const int month = firstOfMonth_[record.time.wMonth];
  if (month >= 0 && (dated < 0 || month < dated)) {
    *merge = true;
    return month;
  }
  return dated;
}

void CWeatherRecordList::AddOrMerge(const CWeatherRecord& record, const SYSTEMTIME* now, bool historical) {
  if (!historical && now && DaysBetween(&record.time, now) < -2) return;
  bool merge = false;
  const std::uint64_t at = KindAndTime(record);
  const int target = MergeTarget(record, at, &merge);
  if (target >= 0) {
    CWeatherRecord& existing = records_[target];
    const std::uint64_t before = KindAndTime(existing);
    const bool wasClimate = existing.IsClimate();
    const WORD wasMonth = existing.time.wMonth;
    existing.CopyFrom(record, merge);
    // The copied time may name another slot of the index (a climate record's time of day).
    if (KindAndTime(existing) != before || existing.IsClimate() != wasClimate ||
        existing.time.wMonth != wasMonth)
      DropIndex();
    return;
  }
  if (count_ + 1 >= capacity_ && !Grow()) return;
  records_[count_].CopyFrom(record, false);
  ++count_;
  // An invalid record is not copied: its slot stays cleared.
  if (indexed_) IndexRecord(count_ - 1, record.valid ? at : KindAndTime(records_[count_ - 1]));
}

void CWeatherRecordList::Remove(const CWeatherRecord* record) {
  DropIndex();
  for (int i = 0; i < count_; ++i) {
    if (&records_[i] != record) continue;
    for (int j = i; j + 1 < count_; ++j) records_[j] = std::move(records_[j + 1]);
    --count_;
    for (int j = count_; j < capacity_; ++j) records_[j].Clear();
    return;
  }
}

void CWeatherRecordList::Sort(bool historical) {
  DropIndex();
  std::vector<std::int64_t> keys(static_cast<size_t>(count_));
  for (int i = 0; i < count_; ++i) keys[static_cast<size_t>(i)] = TimeKey(records_[i].time);
  // The loader's lists come in time order, which the exchange sort leaves as it is.
  if (!std::is_sorted(keys.begin(), keys.end())) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::int64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
      // Distinct times: every sort gives the exchange sort's order.
      std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    } else {
      ExchangeOrder(keys, order);
    }
    std::vector<CWeatherRecord> moved(order.size());
    for (size_t i = 0; i < order.size(); ++i) moved[i] = std::move(records_[order[i]]);
    for (size_t i = 0; i < order.size(); ++i) records_[i] = std::move(moved[i]);
  }
  if (!historical) Purge();
}

void CWeatherRecordList::Purge() {
  const SYSTEMTIME now = NowUtc();
  bool metRecent = false;
  int i = 0;
  while (i < count_) {
    CWeatherRecord& r = records_[i];
    if (!r.valid) {
      Remove(&r);
      i = 0;
      continue;
    }
    if (!metRecent) {
      if (HoursBetween(&now, &r.time) > 48.0f) {
        Remove(&r);
        i = 0;
        continue;
      }
      metRecent = true;
    }
    ++i;
  }
  Shrink();
}

bool CWeatherRecordList::HasValidRecord() const {
  for (int i = 0; i < count_; ++i) {
    if (records_[i].valid) return true;
  }
  return false;
}

bool CWeatherRecordList::HasValidDayRecord() const {
  for (int i = 0; i < count_; ++i) {
    if (records_[i].valid && !records_[i].hasTime) return true;
  }
  return false;
}

bool CWeatherRecordList::HasLiveTimedRecord() const {
  const SYSTEMTIME now = NowUtc();
  for (int i = 0; i < count_; ++i) {
    const CWeatherRecord& r = records_[i];
    if (r.hasTime && r.valid && !r.IsExpired(now)) return true;
  }
  return false;
}

CWeatherRecord* CWeatherRecordList::Return(int index) {
  DropIndex();
  current_ = index;
  cursor_ = index + 1;
  return &records_[index];
}

CWeatherRecord* CWeatherRecordList::FindFirstFrom(const SYSTEMTIME* time) {
  cursor_ = current_ = 0;
  if (count_ == 0) return nullptr;
  if (!time) return Return(0);
  for (int i = 0; i < count_; ++i) {
    if (HoursBetween(&records_[i].time, time) >= 0.0f) return Return(i);
  }
  return nullptr;
}

CWeatherRecord* CWeatherRecordList::NextFrom(const SYSTEMTIME* time) {
  current_ = cursor_;
  for (int i = cursor_; i < count_; ++i) {
    if (!time) return Return(i);
    const float hours = HoursBetween(&records_[i].time, time);
    if (records_[i].hasTime ? hours >= 0.0f : hours >= -24.0f) return Return(i);
  }
  return nullptr;
}

CWeatherRecord* CWeatherRecordList::FindFirstForDate(const SYSTEMTIME* date) {
  cursor_ = current_ = 0;
  if (count_ == 0) return nullptr;
  if (!date) return Return(0);
  SYSTEMTIME reference{};
  if (date->wYear > 2006) {
    reference.wYear = date->wYear;
    reference.wMonth = date->wMonth;
    reference.wDay = date->wDay;
  } else if (HasValidRecord()) {
    reference.wYear = 2008;
    reference.wMonth = date->wMonth;
  }
  for (int i = 0; i < count_; ++i) {
    const CWeatherRecord& r = records_[i];
    if (r.IsClimate()) {
      SYSTEMTIME month{};
      month.wYear = 2008;
      month.wMonth = r.time.wMonth;
      if (DaysBetween(&month, &reference) >= 0) return Return(i);
    } else if (!r.hasTime && HoursBetween(&r.time, &reference) > -24.0f) {
      return Return(i);
    }
  }
  return nullptr;
}

CWeatherRecord* CWeatherRecordList::NextDayStep(const SYSTEMTIME* time) {
  const CWeatherRecord* previous = At(current_);
  for (int i = cursor_; i < count_; ++i) {
    const CWeatherRecord& r = records_[i];
    if (r.hasTime) continue;
    if (time) {
      if (HoursBetween(&r.time, time) >= -24.0f) return Return(i);
    } else if (previous) {
      const float after = HoursBetween(&r.time, &previous->time);
      if (after >= 0.0f && after < 48.0f) return Return(i);
    }
  }
  return nullptr;
}

CWeatherRecord* CWeatherRecordList::NextTimedStep(const SYSTEMTIME* time) {
  for (int i = cursor_; i < count_; ++i) {
    const CWeatherRecord& r = records_[i];
    if (!r.hasTime) continue;
    if (!time || HoursBetween(&r.time, time) >= 0.0f) return Return(i);
  }
  return nullptr;
}

CWeatherRecord* CWeatherRecordList::NextDay(int n, const SYSTEMTIME* time) {
  CWeatherRecord* result = nullptr;
  const int steps = n >= 2 ? n : 1;
  for (int i = 0; i < steps; ++i) result = NextDayStep(time);
  return result;
}

CWeatherRecord* CWeatherRecordList::NextTimed(int n, const SYSTEMTIME* time) {
  CWeatherRecord* result = nullptr;
  const int steps = n >= 2 ? n : 1;
  for (int i = 0; i < steps; ++i) result = NextTimedStep(time);
  return result;
}

#include "weatherdata/weather_record_list.h"

#include <new>
#include <utility>

#include "core/date_time.h"
#include "platform/sys/system_time.h"

namespace {

SYSTEMTIME NowUtc() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

}  // namespace

void CWeatherRecordList::Clear() {
  records_.reset();
  capacity_ = count_ = cursor_ = current_ = 0;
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

void CWeatherRecordList::AddOrMerge(const CWeatherRecord& record, const SYSTEMTIME* now, bool historical) {
  if (!historical && now && DaysBetween(&record.time, now) < -2) return;
  const bool newClimate = record.IsClimate();
  for (int i = 0; i < count_; ++i) {
    CWeatherRecord& existing = records_[i];
    if (existing.IsClimate()) {
      if (newClimate && existing.time.wMonth == record.time.wMonth) {
        existing.CopyFrom(record, true);
        return;
      }
      if (newClimate) continue;
    }
    if (existing.hasTime == record.hasTime && HoursBetween(&record.time, &existing.time) == 0.0f) {
      existing.CopyFrom(record, false);
      return;
    }
  }
  if (count_ + 1 >= capacity_ && !Grow()) return;
  records_[count_].CopyFrom(record, false);
  ++count_;
}

void CWeatherRecordList::Remove(const CWeatherRecord* record) {
  for (int i = 0; i < count_; ++i) {
    if (&records_[i] != record) continue;
    for (int j = i; j + 1 < count_; ++j) records_[j] = std::move(records_[j + 1]);
    --count_;
    for (int j = count_; j < capacity_; ++j) records_[j].Clear();
    return;
  }
}

void CWeatherRecordList::Sort(bool historical) {
  for (int i = 0; i < count_; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      if (HoursBetween(&records_[i].time, &records_[j].time) > 0.0f) std::swap(records_[i], records_[j]);
    }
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

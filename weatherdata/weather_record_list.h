// A growable array of weather records with a cursor: a location's forecast or historical list.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/registry/registry.h"
#include "weatherdata/weather_record.h"

// The array grows and shrinks in steps of this many records.
constexpr int kRecordListStep = 10;

class CWeatherRecordList {
 public:
  CWeatherRecordList() = default;
  ~CWeatherRecordList() = default;
  CWeatherRecordList(const CWeatherRecordList&) = delete;
  CWeatherRecordList& operator=(const CWeatherRecordList&) = delete;

  void Clear();
  // Drops (not historical, now given) a record dated more than 2 days before now; merges a climate
  // record into the one of its month, replaces a record of the same time and kind; else appends.
  void AddOrMerge(const CWeatherRecord& record, const SYSTEMTIME* now, bool historical);
  void Remove(const CWeatherRecord* record);
  // Ascending by time, as an exchange sort orders them (records of equal time included); then
  // Purge unless historical.
  void Sort(bool historical);
  // Removes every invalid record and, until the first valid one not more than 48 hours old, the
  // valid ones older than that; then Shrink.
  void Purge();
  bool Grow();
  bool Shrink();

  bool HasValidRecord() const;
  bool HasValidDayRecord() const;
  bool HasLiveTimedRecord() const;

  // Walks. Each returned record becomes current and the cursor moves past it; null when none.
  CWeatherRecord* FindFirstFrom(const SYSTEMTIME* time);
  CWeatherRecord* NextFrom(const SYSTEMTIME* time);
  CWeatherRecord* FindFirstForDate(const SYSTEMTIME* date);
  CWeatherRecord* NextDay(int n, const SYSTEMTIME* time);
  CWeatherRecord* NextTimed(int n, const SYSTEMTIME* time);

  // Reads prefix + 0, 1, 2 ... of the location key (record_text.h), then Sort.
  void Load(const wchar_t* keyPath, const wchar_t* prefix, bool historical);

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  int Cursor() const { return cursor_; }
  int Current() const { return current_; }
  CWeatherRecord* At(int index) {
    DropIndex();
    return index >= 0 && index < count_ ? &records_[index] : nullptr;
  }
  const CWeatherRecord* At(int index) const {
    return index >= 0 && index < count_ ? &records_[index] : nullptr;
  }

 private:
  CWeatherRecord* Return(int index);
  CWeatherRecord* NextDayStep(const SYSTEMTIME* time);
  CWeatherRecord* NextTimedStep(const SYSTEMTIME* time);
  // The record a new one merges into (*merge) or replaces, as AddOrMerge's walk finds it; -1 for
  // none.
  // at: KindAndTime of the record.
  int MergeTarget(const CWeatherRecord& record, std::uint64_t at, bool* merge);
  void IndexRecord(int index, std::uint64_t at);
  // Anything but AddOrMerge may have moved or changed records (callers hold pointers into the
  // list): the index is rebuilt at the next add.
  void DropIndex() { indexed_ = false; }

  // Where AddOrMerge finds its record without comparing the new one with every other: the first
  // record of each kind (timed or not) and time, the first such record that is no climate record,
  // and the first climate record of each month. Valid while indexed_ is set.
  std::unordered_map<std::uint64_t, int> firstAt_;
  std::unordered_map<std::uint64_t, int> firstDatedAt_;
  int firstOfMonth_[13] = {};
  bool indexed_ = false;

  std::unique_ptr<CWeatherRecord[]> records_;
  int capacity_ = 0;
  int count_ = 0;
  int cursor_ = 0;
  int current_ = 0;
};

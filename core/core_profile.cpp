#include "core/core_profile.h"

#include <atomic>

#include "core/date_time.h"

namespace {

constexpr CCoreProfile kBrevix{CoreProgram::Brevix, false, L"NB_BX.txt", true, true, true, true};
constexpr CCoreProfile kNbWake{CoreProgram::NbWake, true, L"NB_nbwake.txt", false, false, false, false};

std::atomic<const CCoreProfile*> g_profile{&kBrevix};

}  // namespace

const CCoreProfile& GetCoreProfile() { return *g_profile.load(); }

void SetCoreProfile(CoreProgram program) {
  const CCoreProfile* profile = program == CoreProgram::NbWake ? &kNbWake : &kBrevix;
  g_profile.store(profile);
  SetParseDateTimeFullFormOnly(!profile->parseTimeOfDayForm);
}

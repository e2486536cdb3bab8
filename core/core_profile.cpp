/*
 * Holds two constant profiles and an atomic pointer to the selected one, so references handed out
 * before a switch stay valid.
 */
#include "core/core_profile.h"

#include <atomic>

namespace {

constexpr CCoreProfile kBrevix{CoreProgram::Brevix, false, L"NB_BX.txt", true, true, true, true};
constexpr CCoreProfile kNbWake{CoreProgram::NbWake, true, L"NB_nbwake.txt", false, false, false, false};

// Constant-initialised, so constructors of globals in other files can already read it.
std::atomic<const CCoreProfile*> g_profile{&kBrevix};

}  // namespace

const CCoreProfile& GetCoreProfile() { return *g_profile.load(); }

void SetCoreProfile(CoreProgram program) {
  g_profile.store(program == CoreProgram::NbWake ? &kNbWake : &kBrevix);
}

// The two programs that compile this core differ in a few behaviours; each program picks its
// profile once, at the top of its start-up, before anything logs or loads options.
#pragma once

enum class CoreProgram { Brevix, NbWake };

struct CCoreProfile {
  CoreProgram program;
  bool logAlwaysOn;             // nbwake logs whatever "Debug" says
  const wchar_t* logFileName;   // "NB_BX.txt" / "NB_nbwake.txt"
  bool registerBrevixMessages;  // the two "Brevix ..." messages and "Nimbrel GPS Position Update"
  bool dataPathFileTest;        // CNBPaths::Load keeps DataPath only when locations.zrd is there
  bool launchCheck;             // LaunchApplication honours its missing-file check
  bool parseTimeOfDayForm;      // ParseDateTime also accepts "%d:%d:%d"
};

// Brevix until a program selects otherwise.
const CCoreProfile& GetCoreProfile();
void SetCoreProfile(CoreProgram program);

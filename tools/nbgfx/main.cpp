// nbgfx: the build-time generator of the graphics libraries' pictures.
//   nbgfx build --resolution qvga|vga --earth <jpg> --lights <jpg> -o <source folder>
//   nbgfx sheet <NBResQVGA.dll> <NBResVGA.dll> -o <png>
//   nbgfx icons --oxygen <icon theme folder> --earth <jpg> --lights <jpg> -o <icon folder>
#include <cstdio>
#include <string>

#include "tools/nbgfx/contact_sheet.h"
#include "tools/nbgfx/generate.h"
#include "tools/nbgfx/icon_sets.h"

namespace {

// Status 2 marks a wrong command line, apart from the 1 that main returns when a command fails.
int Usage() {
  std::fputs(
      "usage: nbgfx build --resolution qvga|vga --earth <jpg> --lights <jpg> -o <source folder>\n"
      "       nbgfx sheet <NBResQVGA.dll> <NBResVGA.dll> -o <png>\n"
      "       nbgfx icons --oxygen <icon theme folder> --earth <jpg> --lights <jpg> -o <icon folder>\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  std::string output, resolution, earth, lights, oxygen, error;
  std::string positional[2];
  int positionals = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after an option and moves i past it, so the loop does not meet the value
    // again as a positional. It fails when the option comes last.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    bool ok = true;
    // An argument that matches no option counts as positional, and a third positional is an error.
    // Which of them a command needs is checked later, once the whole line is read.
    if (arg == "-o")
      ok = value(&output);
    else if (arg == "--resolution")
      ok = value(&resolution);
    else if (arg == "--earth")
      ok = value(&earth);
    else if (arg == "--lights")
      ok = value(&lights);
    else if (arg == "--oxygen")
      ok = value(&oxygen);
    else if (positionals < 2)
      positional[positionals++] = arg;
    else
      ok = false;
    if (!ok) return Usage();
  }
  // The three commands all write to the output path, so it is required before the command is even
  // looked at.
  if (output.empty()) return Usage();

  bool done = false;
  if (command == "build") {
    if ((resolution != "qvga" && resolution != "vga") || earth.empty() || lights.empty() || positionals != 0)
      return Usage();
    // The check above leaves just two spellings, so whatever is not vga here is qvga.
    done =
        nbgfx::GenerateLibrarySources(resolution == "vga" ? nbgfx::Resolution::Vga : nbgfx::Resolution::Qvga,
                                      {earth, lights}, output, &error);
  } else if (command == "icons") {
    if (oxygen.empty() || earth.empty() || lights.empty() || positionals != 0) return Usage();
    done = nbgfx::GenerateIconSets(oxygen, {earth, lights}, output, &error);
  } else if (command == "sheet") {
    if (positionals != 2) return Usage();
    done = nbgfx::WriteContactSheet(positional[0], positional[1], output, &error);
  } else {
    return Usage();
  }
  if (!done) {
    // The text comes from the command that ran, which was handed a pointer to the error string.
    std::fprintf(stderr, "nbgfx: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

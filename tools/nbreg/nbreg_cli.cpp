/*
 * Runs one registry command from the command line. RunNbreg reads the leading options, sets the
 * device root if asked, and only then calls the command, so that its registry work sees that root.
 * The commands check their argument count, split the key with KeyArgument, and work through the
 * registry functions or the registry file functions. Results go to `out`, while errors and notes
 * go to `err`, so that exported text can be redirected without them.
 */
#include "tools/nbreg/nbreg_cli.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>

#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/sys/utf.h"
#include "tools/nbreg/reg_file.h"

namespace nbreg {
namespace {

constexpr int kOk = 0;
constexpr int kError = 1;
// Wrong arguments, including a key that KeyArgument refuses; kError is for commands that were well
// formed but failed.
constexpr int kUsage = 2;
// Far above any real registry file; keeps a wrong argument from filling memory.
constexpr std::streamoff kMaxFileBytes = 64 << 20;

constexpr const char* kUsageText =
    "usage: nbreg [--root DIR] COMMAND\n"
    "  import FILE.reg                     apply a registry file (all of it or nothing)\n"
    "  export [KEY]                        write keys and values in registry file syntax\n"
    "  get KEY NAME                        print a value\n"
    "  set KEY NAME --dword N | --sz TEXT  write a value (the key is created)\n"
    "  delete KEY [NAME]                   delete a value, or a key with everything below it\n"
    "  list KEY                            print the subkeys and values of a key\n"
    "KEY is HKCU\\path or HKLM\\path (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE); NAME \"\" is the\n"
    "default value. The device root is DIR, else $NIMBREL_ROOT, else the default.\n";

// Returns the exit code so that callers can report and leave in one statement. An empty `why`
// prints the usage text alone.
int Usage(std::ostream& err, const std::string& why) {
  if (!why.empty()) err << "nbreg: " << why << "\n";
  err << kUsageText;
  return kUsage;
}

int Fail(std::ostream& err, const std::string& what) {
  err << "nbreg: " << what << "\n";
  return kError;
}

std::string Narrow(const std::wstring& text) { return plat::WideToUtf8(text); }

void PrintNotes(std::ostream& err, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) err << "nbreg: " << note << "\n";
}

// The file is opened at its end so that tellg gives its size before any memory is taken. `bytes`
// counts only when the result is true.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const std::streamoff size = in.tellg();
  // tellg gives -1 when it fails, which leaves by the same path as a file above 67,108,864 bytes.
  if (size < 0 || size > kMaxFileBytes) {
    *error = path + " is too large";
    return false;
  }
  in.seekg(0);
  bytes->resize(static_cast<size_t>(size));
  // An empty file is no error here: `bytes` stays empty and the parser decides.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size)) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

// Prints the message and usage text itself on failure, so callers just return kUsage. The path can
// be empty when the argument names a root alone; Delete has to check for that.
bool KeyArgument(const std::string& arg, HKEY* root, std::wstring* path, std::ostream& err) {
  if (ParseKeyName(plat::Utf8ToWide(arg), root, path)) return true;
  Usage(err, arg + ": not a key of HKCU or HKLM");
  return false;
}

// Decimal, 0x hexadecimal, or a negative number kept as its 32-bit pattern.
bool ParseDwordArgument(const std::string& text, DWORD* out) {
  // Needed because strtoll reads empty text as 0 with `end` on the final zero, which would pass
  // the test below.
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would look
  // like a new one.
  errno = 0;
  char* end = nullptr;
  // Base 0 picks the base from the prefix: 0x10 is 16, and a leading 0 means octal, so 010 is 8.
  const long long value = std::strtoll(text.c_str(), &end, 0);
  // Text left over after the number is refused, as in 12x. The range joins the signed and unsigned
  // 32-bit ranges, so -1 and 4294967295 both give 0xFFFFFFFF.
  if (errno != 0 || *end != '\0' || value < -2147483648LL || value > 0xFFFFFFFFLL) return false;
  *out = static_cast<DWORD>(value);
  return true;
}

int Import(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 2) return Usage(err, "import takes one file");
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(args[1], &bytes, &error)) return Fail(err, error);
  // The whole file is parsed before anything is applied, so a syntax error on the last line still
  // leaves the registry untouched.
  const ParsedRegFile parsed = ParseRegFile(bytes);
  if (!parsed.ok) {
    // A line number above 0 gives the file:line: form; other errors concern the file as a whole.
    if (parsed.errorLine > 0) {
      return Fail(
          err, args[1] + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error + "; nothing imported");
    }
    return Fail(err, args[1] + ": " + parsed.error + "; nothing imported");
  }
  // The message promises that nothing was imported, so ApplyRegChanges must leave the registry as
  // it was when it returns false.
  if (!ApplyRegChanges(parsed.changes, &error))
    return Fail(err, args[1] + ": " + error + "; nothing imported");
  return kOk;
}

int Export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 2) return Usage(err, "export takes at most one key");
  // Without a key argument the root stays null and the path empty, and ExportRegFile gets them
  // like that.
  HKEY root = nullptr;
  std::wstring path;
  if (args.size() == 2 && !KeyArgument(args[1], &root, &path, err)) return kUsage;
  std::wstring text;
  std::string error;
  std::vector<std::string> notes;
  const bool exported = ExportRegFile(root, path, &text, &error, &notes);
  // Printed before the result is checked, so that the notes appear on failure as well.
  PrintNotes(err, notes);
  if (!exported) return Fail(err, (args.size() == 2 ? args[1] + ": " : "") + error);
  out << Narrow(text);
  // A failed write to `out` that the stream has noticed by now gives an error code, so a cut-off
  // export does not pass for a whole one.
  return out.good() ? kOk : kError;
}

int Get(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3) return Usage(err, "get takes a key and a value name");
  HKEY root = nullptr;
  std::wstring path;
  if (!KeyArgument(args[1], &root, &path, err)) return kUsage;
  const std::wstring name = plat::Utf8ToWide(args[2]);
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return Fail(err, args[1] + ": key not found");
  DWORD type = REG_NONE;
  DWORD size = 0;
  // The first query passes no buffer and only learns the size; the second fetches the data. If the
  // value grows in between, the second fails and is reported below.
  LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  // The extra zeroed WCHAR keeps the buffer from being empty when the value has size 0.
  std::vector<BYTE> data(size + sizeof(WCHAR));
  if (rc == ERROR_SUCCESS) rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
  // Closed before `rc` is judged, so that the error returns below do not leak the key.
  RegCloseKey(key);
  if (rc == ERROR_FILE_NOT_FOUND) return Fail(err, args[1] + ": value \"" + args[2] + "\" not found");
  if (rc != ERROR_SUCCESS)
    return Fail(err, args[1] + ": reading \"" + args[2] + "\" failed (error " + std::to_string(rc) + ")");
  if (type == REG_DWORD) {
    DWORD number = 0;
    std::memcpy(&number, data.data(), sizeof number);
    out << number << "\n";
  } else {
    // Every type but REG_DWORD is printed as text.
    std::wstring text(size / sizeof(WCHAR), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
    // Cuts at the first zero character, which drops the stored terminator: "ab" is held as three
    // characters and printed as two. Of a list of strings only the first is printed.
    text.resize(std::wcslen(text.c_str()));
    out << Narrow(text) << "\n";
  }
  return kOk;
}

int Set(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 5 || (args[3] != "--dword" && args[3] != "--sz")) {
    return Usage(err, "set takes a key, a value name and --dword N or --sz TEXT");
  }
  HKEY root = nullptr;
  std::wstring path;
  if (!KeyArgument(args[1], &root, &path, err)) return kUsage;
  const std::wstring name = plat::Utf8ToWide(args[2]);
  DWORD number = 0;
  const std::wstring text = plat::Utf8ToWide(args[4]);
  // Checked before the key is created, so that a bad number does not leave a new, empty key
  // behind.
  if (args[3] == "--dword" && !ParseDwordArgument(args[4], &number)) {
    return Usage(err, "--dword needs a 32-bit number: " + args[4]);
  }
  HKEY key = nullptr;
  // Opens the key if it exists and creates it otherwise.
  LONG rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                            nullptr);
  if (rc != ERROR_SUCCESS)
    return Fail(err, args[1] + ": cannot create the key (error " + std::to_string(rc) + ")");
  if (args[3] == "--dword") {
    rc = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                        sizeof number);
  } else {
    // The size is in bytes and includes the terminating zero: "ab" is stored as 3 x sizeof(WCHAR)
    // bytes.
    rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS)
    return Fail(err, args[1] + ": writing \"" + args[2] + "\" failed (error " + std::to_string(rc) + ")");
  return kOk;
}

int Delete(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 2 && args.size() != 3)
    return Usage(err, "delete takes a key and optionally a value name");
  HKEY root = nullptr;
  std::wstring path;
  if (!KeyArgument(args[1], &root, &path, err)) return kUsage;
  LONG rc;
  if (args.size() == 2) {
    // An empty path means that HKCU or HKLM itself was named, and the call below would then be
    // aimed at the whole root.
    if (path.empty()) return Fail(err, "a root key cannot be deleted");
    rc = RegDeleteKeyW(root, path.c_str());
    if (rc == ERROR_FILE_NOT_FOUND) return Fail(err, args[1] + ": key not found");
  } else {
    HKEY key = nullptr;
    // Opening the key as a separate step lets a missing key and a missing value give different
    // messages.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
      return Fail(err, args[1] + ": key not found");
    rc = RegDeleteValueW(key, plat::Utf8ToWide(args[2]).c_str());
    RegCloseKey(key);
    if (rc == ERROR_FILE_NOT_FOUND) return Fail(err, args[1] + ": value \"" + args[2] + "\" not found");
  }
  if (rc != ERROR_SUCCESS) return Fail(err, args[1] + ": delete failed (error " + std::to_string(rc) + ")");
  return kOk;
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Usage(err, "list takes one key");
  HKEY root = nullptr;
  std::wstring path;
  if (!KeyArgument(args[1], &root, &path, err)) return kUsage;
  std::wstring text;
  std::string error;
  std::vector<std::string> notes;
  // Works like Export, but a key is required, so `root` is always set here.
  const bool listed = ListRegKey(root, path, &text, &error, &notes);
  PrintNotes(err, notes);
  if (!listed) return Fail(err, args[1] + ": " + error);
  out << Narrow(text);
  return kOk;
}

}  // namespace

int RunNbreg(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  // Options come before the command, so that a text after --sz may look like one.
  size_t i = 0;
  // rfind with position 0 tests whether the text starts with a dash. The first argument without
  // one ends the options and is the command.
  for (; i < argsIn.size() && argsIn[i].rfind("-", 0) == 0; ++i) {
    const std::string& arg = argsIn[i];
    if (arg == "--root" || arg.rfind("--root=", 0) == 0) {
      std::string dir;
      if (arg == "--root") {
        if (i + 1 >= argsIn.size()) return Usage(err, "--root needs a folder");
        // Takes the next argument as the folder whatever it looks like, and steps over it so that
        // it is not read as an option or command.
        dir = argsIn[++i];
      } else {
        // 7 is the length of "--root=".
        dir = arg.substr(7);
      }
      if (dir.empty()) return Usage(err, "--root needs a folder");
      plat::SetDeviceRoot(dir);
    } else if (arg == "--help" || arg == "-h") {
      // Help that was asked for goes to `out` with success, unlike the usage text after a mistake.
      // Later arguments are not looked at.
      out << kUsageText;
      return kOk;
    } else {
      return Usage(err, "unknown option " + arg);
    }
  }
  // args[0] is the command name, so the counts that the commands test are one higher than the
  // number of their own arguments: import with one file has size 2.
  const std::vector<std::string> args(argsIn.begin() + static_cast<std::ptrdiff_t>(i), argsIn.end());
  if (args.empty()) return Usage(err, "");
  const std::string& command = args[0];
  if (command == "import") return Import(args, err);
  if (command == "export") return Export(args, out, err);
  if (command == "get") return Get(args, out, err);
  if (command == "set") return Set(args, err);
  if (command == "delete") return Delete(args, err);
  if (command == "list") return List(args, out, err);
  return Usage(err, "unknown command " + command);
}

}  // namespace nbreg

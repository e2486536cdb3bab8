/*
 * Tests the nbreg registry tool, nearly always by calling its entry function inside the test
 * process. A test imports or sets data, then checks the exit status, the output and the error
 * text, often by comparing a full export before and after. The fixture gives each test a store of
 * its own and can switch to further empty ones; their folders are collected in extra_ and removed
 * at the end. The statuses expected throughout are 0 for success, 1 for a failed or fruitless
 * command and 2 for wrong usage.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/testing/test_os.h"
#include "tests/platform/registry/raw_store.h"
#include "tests/support/registry_root_test.h"
#include "tools/nbreg/nbreg_cli.h"

namespace {

const std::string kFixtures = std::string(NB_TEST_FIXTURES) + "/registry/";

// What the store holds after importing sample.reg.
constexpr const char* kSampleExport =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n"
    "\"Debug\"=dword:00000001\n"
    "\"DebugFolder\"=\"\\\\logs\\\\\"\n"
    "@=\"default text\"\n"
    "\"Quote \\\"in\\\" name\"=\"say \\\"hi\\\" 100% done\"\n"
    "\"SQL'; DROP TABLE vals; --\"=\"x' OR '1'='1\"\n"
    "\"Ünïcødé\"=\"Zürich Ωж\"\n"
    "\"Negative\"=dword:fffffff9\n"
    "\"Short\"=dword:0000000a\n"
    "\"Indented\"=\"blanks around the =\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Brevix]\n"
    "\"BXViewSettings\"=dword:00000010\n"
    "\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Empty]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n"
    "\"Current Operator Name\"=\"Carrier\"\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\System\\State\\Temp]\n"
    "\"kept\"=\"yes\"\n"
    "\n";

class NbregTest : public nbtest::RegistryRootTest {
 protected:
  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  // Captures both output streams as text, so a test can check messages as well as the status
  // without starting a program.
  Result Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = nbreg::RunNbreg(args, out, err);
    return {status, out.str(), err.str()};
  }

  // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value; after a
  // failure the caller still gets whatever was printed.
  std::string Export() {
    Result r = Run({"export"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // The stream is a temporary that is destroyed at the end of its statement, so the file is
  // flushed and closed before the path is returned. Files go to root_, even after FreshRoot has
  // moved the store elsewhere.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (root_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A second, empty device root for this test.
  void FreshRoot() {
    // Closes the old store before the root changes, so the next command works on the new folder.
    // The folder goes into extra_ because the base fixture removes root_ alone.
    plat::CloseRegistryStore();
    extra_.push_back(nbtest::MakeTempFolder("extra"));
    plat::SetDeviceRoot(extra_.back());
  }

  // The base class goes first because it closes the store, which may lie in one of the extra
  // folders by then.
  void TearDown() override {
    nbtest::RegistryRootTest::TearDown();
    for (const auto& dir : extra_) std::filesystem::remove_all(dir);
  }

  std::vector<std::filesystem::path> extra_;
};

TEST_F(NbregTest, ImportThenExportReproducesTheFile) {
  Result r = Run({"import", kFixtures + "sample.reg"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string exported = Export();
  EXPECT_EQ(exported, kSampleExport);

  // The export is itself a registry file that gives the same store.
  const std::string again = WriteFile("again.reg", exported);
  // The import needs an empty store: otherwise the second export could match merely because the
  // first import's data was still there.
  FreshRoot();
  ASSERT_EQ(Run({"import", again}).status, 0);
  EXPECT_EQ(Export(), exported);

  // The same data in REGEDIT4 syntax, UTF-16LE with a byte-order mark and CRLF lines.
  FreshRoot();
  r = Run({"import", kFixtures + "sample-utf16.reg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Export(), exported);
}

// Takes the short root name HKLM but expects the long one in the output, and checks that nothing
// outside the chosen key is printed.
TEST_F(NbregTest, ExportOfOneKeyAndItsSubkeys) {
  ASSERT_EQ(Run({"import", kFixtures + "sample.reg"}).status, 0);
  Result r = Run({"export", "HKLM\\System\\State"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n"
            "\"Current Operator Name\"=\"Carrier\"\n\n"
            "[HKEY_LOCAL_MACHINE\\System\\State\\Temp]\n"
            "\"kept\"=\"yes\"\n\n");
  // A key without values must still appear as a heading, or an import of the export would lose it.
  r = Run({"export", "HKCU\\SOFTWARE\\QORV\\Nimbrel\\Empty"});
  EXPECT_NE(r.out.find("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Empty]\n"), std::string::npos) << r.out;
  // A key that does not exist is an error with status 1, not an empty export.
  r = Run({"export", "HKCU\\Missing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not found"), std::string::npos);
}

// Shows that an import is all or nothing. The text puts a tree deletion and a new key before the
// bad line, so an import that applied changes while still reading would alter the store.
TEST_F(NbregTest, AMalformedFileChangesNothingAndNamesItsLine) {
  ASSERT_EQ(Run({"import", kFixtures + "sample.reg"}).status, 0);
  const std::string before = Export();
  const std::string head =
      "Windows Registry Editor Version 5.00\n"  // 1
      "\n"                                      // 2
      "[-HKEY_CURRENT_USER\\SOFTWARE\\QORV]\n"  // 3: would delete a tree
      "[HKCU\\New]\n"                           // 4
      "\"a\"=dword:00000001\n";                 // 5
  struct Case {
    const char* what;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"bad dword digits", head + "\"b\"=dword:xyz\n", 6},
      {"dword too long", head + "\"b\"=dword:123456789\n", 6},
      {"unclosed quote", head + "\"b\"=\"open\n", 6},
      {"unclosed name", head + "\"b=\"x\"\n", 6},
      {"unknown escape", head + "\"b\"=\"a\\qb\"\n", 6},
      {"text after the value", head + "\"b\"=\"x\" y\n", 6},
      {"binary value", head + "\"b\"=hex:01,02\n", 6},
      {"expandable text", head + "\"b\"=hex(2):41,00\n", 6},
      {"no equals sign", head + "\"b\" \"x\"\n", 6},
      {"unknown root", head + "[HKEY_CLASSES_ROOT\\x]\n", 6},
      {"unclosed key", head + "[HKCU\\x\n", 6},
      {"root deletion", head + "[-HKLM]\n", 6},
      {"stray text", head + "\n\nhello\n", 8},
      {"value after a deletion", head + "[-HKCU\\New]\n\"c\"=dword:1\n", 7},
      {"key name too long", head + "[HKCU\\" + std::string(300, 'k') + "]\n", 6},
      {"no header", "[HKCU\\New]\n\"a\"=dword:1\n", 1},
      {"value before any key", "REGEDIT4\n\"a\"=dword:1\n", 2},
  };
  for (const Case& c : cases) {
    const std::string path = WriteFile("bad.reg", c.text);
    Result r = Run({"import", path});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("bad.reg:" + std::to_string(c.line) + ":"), std::string::npos)
        << c.what << ": " << r.err;
    // Comparing the whole export catches both a lost old key and a stray new one. The store is not
    // reset between cases, so a change by one case would also show in those after it.
    EXPECT_EQ(Export(), before) << c.what;
  }
  // An empty file has no header line to blame.
  Result r = Run({"import", WriteFile("empty.reg", "")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no registry file header"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"import", (root_ / "missing.reg").string()}).status, 1);
}

// Follows values through set, get, list and delete, with the later steps relying on what the
// earlier ones stored.
TEST_F(NbregTest, GetSetDeleteAndList) {
  EXPECT_EQ(Run({"set", "HKCU\\SOFTWARE\\QORV\\Nimbrel", "Debug", "--dword", "1"}).status, 0);
  EXPECT_EQ(Run({"set", "HKCU\\SOFTWARE\\QORV\\Nimbrel", "Mask", "--dword", "0x200"}).status, 0);
  // A negative number is kept as its 32-bit pattern: -1 reads back as 4294967295 from get and as
  // ffffffff from list.
  EXPECT_EQ(Run({"set", "HKCU\\SOFTWARE\\QORV\\Nimbrel", "Minus", "--dword", "-1"}).status, 0);
  // The text begins with two dashes and must still be taken as data, not as an option.
  EXPECT_EQ(
      Run({"set", "HKLM\\System\\State\\Phone", "Current Operator Name", "--sz", "--Net \"Ω\"--"}).status, 0);
  // An empty name stands for the key's default value.
  EXPECT_EQ(Run({"set", "HKCU\\SOFTWARE\\QORV\\Nimbrel\\Sub", "", "--sz", "dflt"}).status, 0);

  struct Get {
    const char* key;
    const char* name;
    int status;
    const char* out;
  };
  // The first row asks in other letter case than was set, since lookups ignore case. Mask was set
  // as 0x200 and reads back in decimal as 512. A missing key or value gives 1, but an unknown root
  // such as HKCR gives 2.
  const Get gets[] = {
      {"HKEY_CURRENT_USER\\software\\qorv\\nimbrel", "DEBUG", 0, "1\n"},
      {"HKCU\\SOFTWARE\\QORV\\Nimbrel", "Mask", 0, "512\n"},
      {"HKCU\\SOFTWARE\\QORV\\Nimbrel", "Minus", 0, "4294967295\n"},
      {"HKLM\\System\\State\\Phone", "Current Operator Name", 0, "--Net \"Ω\"--\n"},
      {"HKCU\\SOFTWARE\\QORV\\Nimbrel\\Sub", "", 0, "dflt\n"},
      {"HKCU\\SOFTWARE\\QORV\\Nimbrel", "Missing", 1, ""},
      {"HKCU\\Nope", "Debug", 1, ""},
      {"HKCR\\SOFTWARE", "Debug", 2, ""},
  };
  for (const Get& g : gets) {
    Result r = Run({"get", g.key, g.name});
    EXPECT_EQ(r.status, g.status) << g.key << " " << g.name << ": " << r.err;
    EXPECT_EQ(r.out, g.out) << g.key << " " << g.name;
  }

  Result r = Run({"list", "HKCU\\SOFTWARE\\QORV\\Nimbrel"});
  EXPECT_EQ(r.status, 0);
  // Subkeys come first, marked by a trailing backslash, then the values in .reg form. The default
  // value of Sub is not shown, as list does not go down into subkeys.
  EXPECT_EQ(r.out, "Sub\\\n\"Debug\"=dword:00000001\n\"Mask\"=dword:00000200\n\"Minus\"=dword:ffffffff\n");

  EXPECT_EQ(Run({"delete", "HKCU\\SOFTWARE\\QORV\\Nimbrel", "mask"}).status, 0);
  // The same command again gives 1, because the value is already gone.
  EXPECT_EQ(Run({"delete", "HKCU\\SOFTWARE\\QORV\\Nimbrel", "mask"}).status, 1);
  EXPECT_EQ(Run({"get", "HKCU\\SOFTWARE\\QORV\\Nimbrel", "Mask"}).status, 1);
  EXPECT_EQ(Run({"delete", "HKCU\\SOFTWARE\\QORV"}).status, 0);
  // Deleting the parent took the subkeys with it, so Nimbrel is no longer found.
  EXPECT_EQ(Run({"list", "HKCU\\SOFTWARE\\QORV\\Nimbrel"}).status, 1);
  EXPECT_EQ(Run({"delete", "HKCU\\SOFTWARE\\QORV"}).status, 1);
  // A root itself cannot be deleted.
  EXPECT_EQ(Run({"delete", "HKCU"}).status, 1);
  EXPECT_EQ(Run({"list", "HKCU\\SOFTWARE"}).out, "");
}

// A store that another program wrote rows into that no registry call would make: export and list
// end, leave those rows out with a line each, and give the rest.
TEST_F(NbregTest, AHostileStoreIsExportedAroundItsBadRows) {
  ASSERT_EQ(Run({"set", "HKCU\\Top\\Good", "kept", "--sz", "yes"}).status, 0);
  ASSERT_EQ(Run({"set", "HKCU\\Top", "plain", "--dword", "7"}).status, 0);
  {
    // The block ends the raw connection's life before the tool reads the store.
    nbtest::RawStore raw;
    const std::string top = std::to_string(raw.KeyId("Top"));
    const std::string good = std::to_string(raw.KeyId("Top\\Good"));
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + top + ",'','')");              // opens as Top
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + top + ",'\\\\\\','\\\\\\')");  // so does this
    // A key name that starts with a NUL byte.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + top +
             ",CAST(x'0058' AS TEXT),CAST(x'0078' AS TEXT))");
    // The fold column does not belong to the name beside it, which no registry call would write.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + top + ",'Odd','not odd')");
    // Closes a loop: HKCU holds Top, Top holds Good, and Good now holds HKCU. A walk down the tree
    // that did not notice this would not end.
    raw.Exec("UPDATE keys SET parent=" + good + " WHERE id=1");  // HKCU below Top\Good
    // The stored text is ab, a NUL and c, so the export below shows just ab.
    raw.Exec("INSERT INTO vals(key,name,fold,type,data) VALUES(" + good +
             ",'nul','nul',1,CAST(x'61620063' AS TEXT))");
    // Type 3 is binary data, which the tool does not export; the value is skipped with a message.
    raw.Exec("INSERT INTO vals(key,name,fold,type,data) VALUES(" + good + ",'bin','bin',3,x'0102')");
  }
  Result r = Run({"export"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Top]\n\"plain\"=dword:00000007\n\n"
            "[HKEY_CURRENT_USER\\Top\\Good]\n\"kept\"=\"yes\"\n\"nul\"=\"ab\"\n\n");
  EXPECT_NE(
      r.err.find("nbreg: HKEY_CURRENT_USER\\Top\\Good: value \"nul\": exported up to the NUL in its text"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("value \"bin\" skipped"), std::string::npos) << r.err;

  r = Run({"list", "HKCU\\Top"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Good is the one subkey left of the five rows below Top, since the four bad ones are not
  // listed.
  EXPECT_EQ(r.out, "Good\\\n\"plain\"=dword:00000007\n");
  r = Run({"list", "HKCU\\Top\\Good"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\"kept\"=\"yes\"\n\"nul\"=\"ab\"\n");

  // Deleting the tree ends too, and leaves the root in place.
  EXPECT_EQ(Run({"delete", "HKCU\\Top"}).status, 0);
  // Setting and reading a new key proves that HKCU still works, although the loop had placed it
  // inside the deleted tree.
  EXPECT_EQ(Run({"set", "HKCU\\After", "v", "--dword", "1"}).status, 0);
  EXPECT_EQ(Run({"get", "HKCU\\After", "v"}).out, "1\n");
}

TEST_F(NbregTest, ExportDoesNotHoldWritersBack) {
  ASSERT_EQ(Run({"set", "HKCU\\E", "v", "--dword", "1"}).status, 0);
  // Closes the store the set command used, so the export has to open it while the lock is held.
  plat::CloseRegistryStore();
  nbtest::RawStore raw;
  // Another program holds the write lock for the whole export: the export reads beside it and
  // does not wait out the store's 10 s busy timeout for a lock it does not need.
  ASSERT_EQ(raw.Run("BEGIN IMMEDIATE"), "");
  const auto start = std::chrono::steady_clock::now();
  Result r = Run({"export", "HKCU\\E"});
  // Five seconds is half the busy timeout: an export that waited for the lock would exceed it,
  // while a slow machine still has room.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"v\"=dword:00000001"), std::string::npos) << r.out;
  ASSERT_EQ(raw.Run("COMMIT"), "");
}

TEST_F(NbregTest, UsageErrors) {
  // The faulty numbers are one with letters after its digits and 0x100000000, which is one more
  // than 32 bits can hold. The others lack arguments, have too many, or name an unknown command,
  // type, root or option.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"get", "HKCU\\A"},
      {"set", "HKCU\\A", "n", "--dword"},
      {"set", "HKCU\\A", "n", "--dword", "12abc"},
      {"set", "HKCU\\A", "n", "--dword", "0x100000000"},
      {"set", "HKCU\\A", "n", "--binary", "1"},
      {"import"},
      {"export", "HKCU", "HKLM"},
      {"list", "NOTAROOT\\x"},
      {"--root"},
      {"--bogus", "list", "HKCU"},
  };
  for (const auto& args : bad) {
    Result r = Run(args);
    // The empty command line has no args[0] to print.
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
  EXPECT_EQ(Run({"--help"}).status, 0);
}

// The first half passes the root as an option inside this process; the second runs the built
// program, since its environment and real exit status can be seen only from outside.
TEST_F(NbregTest, TheDeviceRootComesFromTheOptionOrTheEnvironment) {
  const std::filesystem::path byOption = nbtest::MakeTempFolder("option");
  extra_.push_back(byOption);
  EXPECT_EQ(Run({"--root", byOption.string(), "set", "HKCU\\A", "n", "--dword", "1"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(byOption / "registry.db"));

  // The program itself, with NIMBREL_ROOT and its exit statuses.
  const std::filesystem::path byEnv = nbtest::MakeTempFolder("env");
  extra_.push_back(byEnv);
  const std::string program = std::string(NB_BINARY_DIR) + "/tools/nbreg/nbreg";
  // The variable is set for this one command and leaves the test's own environment alone. Output
  // is thrown away because only the status is checked.
  auto run = [&](const std::string& args) {
    const std::string command =
        "NIMBREL_ROOT='" + byEnv.string() + "' '" + program + "' " + args + " >/dev/null 2>&1";
    return plat::test_os::ShellExitStatus(command);
  };
  // The single quotes keep the shell from treating the backslashes as escapes.
  EXPECT_EQ(run("set 'HKLM\\System\\State\\Hardware' Cradled --dword 1"), 0);
  // A new process finds the value, so it must have reached the file under NIMBREL_ROOT.
  EXPECT_EQ(run("get 'HKLM\\System\\State\\Hardware' Cradled"), 0);
  EXPECT_EQ(run("get 'HKLM\\System\\State\\Hardware' Missing"), 1);
  EXPECT_EQ(run("nonsense"), 2);
  EXPECT_TRUE(std::filesystem::exists(byEnv / "registry.db"));
  EXPECT_FALSE(std::filesystem::exists(byOption / "nothing"));
}

}  // namespace

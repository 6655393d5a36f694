// The import tool runner: the parameter file's text, the hidden child with its
// output drained, and one run of a stand-in `imp` on PATH per dump file.
#include "export/import_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stand_in_imp.h"

namespace kestrel {
namespace {


TEST(ImportParameterText, FileTextAndRefusedInput) {
  auto good = ImportParameterText("scott/tiger@orcl", "/data/out dir/EMP.dmp");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), "userid=scott/tiger@orcl\nfile=\"/data/out dir/EMP.dmp\"\nfull=y\n");

  // '#' would start a comment and a blank end the value: such values are
  // quoted, with the kind of quote they do not hold.
  struct Quoted {
    const char* name;
    std::string connect;
    std::string path;
    const char* text;
  };
  const Quoted quoted[] = {
      {"hash in the password", "scott/ti#ger@orcl", "/d/EMP.dmp",
       "userid=\"scott/ti#ger@orcl\"\nfile=\"/d/EMP.dmp\"\nfull=y\n"},
      {"blank in the password", "scott/ti ger@orcl", "/d/EMP.dmp",
       "userid=\"scott/ti ger@orcl\"\nfile=\"/d/EMP.dmp\"\nfull=y\n"},
      {"descriptor with = and brackets", "a/b@(DESCRIPTION=(SID=x))", "/d/EMP.dmp",
       "userid=\"a/b@(DESCRIPTION=(SID=x))\"\nfile=\"/d/EMP.dmp\"\nfull=y\n"},
      {"double-quoted password", "a/\"p w\"@orcl", "/d/EMP.dmp",
       "userid='a/\"p w\"@orcl'\nfile=\"/d/EMP.dmp\"\nfull=y\n"},
      {"hash and quote in the path", "a/b", "/d/#E\"MP.dmp",
       "userid=a/b\nfile='/d/#E\"MP.dmp'\nfull=y\n"},
  };
  for (const Quoted& c : quoted) {
    SCOPED_TRACE(c.name);
    auto text = ImportParameterText(c.connect, c.path);
    ASSERT_TRUE(text.ok()) << text.status().message();
    EXPECT_EQ(text.value(), c.text);
  }

  struct Case {
    const char* name;
    std::string connect;
    std::string path;
  };
  const Case refused[] = {
      {"both quotes in path", "a/b", "/d/E\"M'P.dmp"},
      {"newline in path", "a/b", "/d/E\nMP.dmp"},
      {"carriage return in path", "a/b", "/d/EMP.dmp\r"},
      {"NUL in path", "a/b", std::string("/d/E\0.dmp", 9)},
      {"newline in connect", "a/b\nfull=n", "/d/EMP.dmp"},
      {"carriage return in connect", "a/b\r", "/d/EMP.dmp"},
      {"both quotes in connect", "a/b\"'", "/d/EMP.dmp"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    auto text = ImportParameterText(c.connect, c.path);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.status().code(), StatusCode::kInvalidArgument);
    EXPECT_EQ(text.status().message().find("a/b"), std::string::npos) << "connect string shown";
  }
}

// The number of descriptors this process holds.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// RunHidden must give back the child's exit status, or 128 plus the signal number when a signal
// ends it (TERM is 15, so 143). It must also read both output streams while the child runs.
TEST(RunHidden, ExitStatusesAndLargeOutput) {
  const int descriptorsBefore = OpenDescriptors();
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    int status;
  };
  // In the "stdin is empty" case, cat would wait forever on an open input that nobody writes or
  // closes. Reaching exit 3 shows the child gets an input that ends at once.
  const Case cases[] = {
      {"success", {"true"}, 0},
      {"exit code passed back", {"sh", "-c", "exit 7"}, 7},
      {"signal as 128+N", {"sh", "-c", "kill -TERM $$"}, 128 + 15},
      {"stdin is empty", {"sh", "-c", "cat; exit 3"}, 3},
      // More than a pipe holds on both streams: a runner that does not drain
      // the pipe until the end would hang here.
      {"1 MiB on stdout and stderr",
       {"sh", "-c", "head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; exit 4"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto status = RunHidden(c.argv);
    ASSERT_TRUE(status.ok()) << status.status().message();
    EXPECT_EQ(status.value(), c.status);
  }

  // A program not found on PATH is an error whose message names the program, and an empty argv is
  // refused. After all these runs, found or not, the descriptor count must match the one taken
  // first, so no pipe end is left open.
  auto missing = RunHidden({"kestrel-no-such-program-here"});
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.status().message().find("kestrel-no-such-program-here"), std::string::npos);
  EXPECT_FALSE(RunHidden({}).ok());
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

// imp_ lets each test read back the runs RunImportTool caused, the parameter files they were
// given, and the temporary folder those files were made under.
class ImportToolTest : public ::testing::Test {
 protected:
  test_util::StandInImp imp_;
};

TEST_F(ImportToolTest, OneRunPerCallWithPrivateParameterFile) {
  auto first = RunImportTool("scott/tiger@orcl", "/out/EMP.dmp");
  auto second = RunImportTool("scott/tiger@orcl", "/out/DEPT.dmp");
  ASSERT_TRUE(first.ok()) << first.status().message();
  ASSERT_TRUE(second.ok()) << second.status().message();
  EXPECT_EQ(first.value(), 5);

  // Two calls must give two runs in call order, each with a parameter file of its own. The record
  // is compared with the two expected runs joined in that order.
  const auto files = imp_.parameterFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(imp_.record(),
            test_util::StandInImp::Run(files[0], "scott/tiger@orcl", "/out/EMP.dmp") +
                test_util::StandInImp::Run(files[1], "scott/tiger@orcl", "/out/DEPT.dmp"));
  // Each parameter file must start with TMPDIR's kestrel-imp- prefix (rfind at position 0 is a
  // starts-with test). Both the file and its folder must be gone once the call returns.
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(file.rfind(imp_.tmpFolder() + "/kestrel-imp-", 0), 0u) << "not under TMPDIR";
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).parent_path()));
  }
}

TEST_F(ImportToolTest, RefusedPathsAndMissingToolLeaveNothing) {
  // These paths are refused by the parameter text, so imp must not be started at all and the
  // record stays empty.
  EXPECT_FALSE(RunImportTool("a/b", "/out/E\"M'P.dmp").ok());
  EXPECT_FALSE(RunImportTool("a/b", "/out/EMP.dmp\nfull=n").ok());
  EXPECT_TRUE(imp_.record().empty()) << "imp ran";

  // No imp on PATH at all: an error, and the parameter folder is still removed.
  ::setenv("PATH", "/nonexistent-kestrel-bin", 1);
  EXPECT_FALSE(RunImportTool("a/b", "/out/EMP.dmp").ok());
  // Even when imp cannot be found, the folder made for the parameter file is removed, leaving
  // tmpFolder empty.
  EXPECT_TRUE(std::filesystem::is_empty(imp_.tmpFolder()));
}

}  // namespace
}  // namespace kestrel

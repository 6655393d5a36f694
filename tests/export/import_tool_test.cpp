// The import tool runner: the parameter file's text, the hidden child with its
// output drained, and one run of a stand-in `imp` on PATH per dump file.
#include "export/import_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "i18n/test_temp_dir.h"

namespace kestrel {
namespace {

using test_util::ReadBytes;
using test_util::TempDir;
using test_util::WriteBytes;

TEST(ImportParameterText, FileTextAndRefusedInput) {
  auto good = ImportParameterText("scott/tiger@orcl", "/data/out dir/EMP.dmp");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), "userid=scott/tiger@orcl\nfile=\"/data/out dir/EMP.dmp\"\nfull=y\n");

  struct Case {
    const char* name;
    std::string connect;
    std::string path;
  };
  const Case refused[] = {
      {"quote in path", "a/b", "/d/E\"MP.dmp"},
      {"newline in path", "a/b", "/d/E\nMP.dmp"},
      {"carriage return in path", "a/b", "/d/EMP.dmp\r"},
      {"NUL in path", "a/b", std::string("/d/E\0.dmp", 9)},
      {"newline in connect", "a/b\nfull=n", "/d/EMP.dmp"},
      {"carriage return in connect", "a/b\r", "/d/EMP.dmp"},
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

TEST(RunHidden, ExitStatusesAndLargeOutput) {
  const int descriptorsBefore = OpenDescriptors();
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    int status;
  };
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

  auto missing = RunHidden({"kestrel-no-such-program-here"});
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.status().message().find("kestrel-no-such-program-here"), std::string::npos);
  EXPECT_FALSE(RunHidden({}).ok());
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

// A folder with a stand-in `imp` put first on PATH; each run appends its
// arguments, the parameter file's and its folder's modes and the file's text
// to a record file.
class ImportToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir) oldTmpdir_ = tmpdir;
    record_ = bin_.file("record");
    WriteBytes(bin_.file("imp"),
               "#!/bin/sh\n"
               "f=\"${1#parfile=}\"\n"
               "{ echo \"ARGS $#:$*\"\n"
               "  echo \"MODES $(stat -c %a \"$f\") $(stat -c %a \"$(dirname \"$f\")\")\"\n"
               "  cat \"$f\"; } >> '" + record_ + "'\n"
               "echo noise; echo noise >&2\n"
               "exit 5\n");
    ::chmod(bin_.file("imp").c_str(), 0755);
    ::setenv("PATH", (bin_.dir() + ":" + oldPath_).c_str(), 1);
    ::setenv("TMPDIR", tmpFolder().c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    if (oldTmpdir_) {
      ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  // The folder TMPDIR names during the test, without a trailing "/".
  std::string tmpFolder() const { return tmp_.file("").substr(0, tmp_.file("").size() - 1); }

  // The parameter file paths named in the record, in run order.
  std::vector<std::string> RecordedParameterFiles() const {
    std::vector<std::string> files;
    const std::string text = ReadBytes(record_);
    const std::string marker = "ARGS 1:parfile=";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
      const auto start = at + marker.size();
      files.push_back(text.substr(start, text.find('\n', start) - start));
    }
    return files;
  }

  TempDir bin_;
  TempDir tmp_;
  std::string record_;
  std::string oldPath_;
  std::optional<std::string> oldTmpdir_;
};

TEST_F(ImportToolTest, OneRunPerCallWithPrivateParameterFile) {
  auto first = RunImportTool("scott/tiger@orcl", "/out/EMP.dmp");
  auto second = RunImportTool("scott/tiger@orcl", "/out/DEPT.dmp");
  ASSERT_TRUE(first.ok()) << first.status().message();
  ASSERT_TRUE(second.ok()) << second.status().message();
  EXPECT_EQ(first.value(), 5);

  const auto files = RecordedParameterFiles();
  ASSERT_EQ(files.size(), 2u);
  const std::string text = ReadBytes(record_);
  EXPECT_EQ(text, "ARGS 1:parfile=" + files[0] + "\nMODES 600 700\n" +
                      "userid=scott/tiger@orcl\nfile=\"/out/EMP.dmp\"\nfull=y\n" +
                      "ARGS 1:parfile=" + files[1] + "\nMODES 600 700\n" +
                      "userid=scott/tiger@orcl\nfile=\"/out/DEPT.dmp\"\nfull=y\n");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(file.rfind(tmpFolder() + "/kestrel-imp-", 0), 0u) << "not under TMPDIR";
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).parent_path()));
  }
}

TEST_F(ImportToolTest, RefusedPathsAndMissingToolLeaveNothing) {
  EXPECT_FALSE(RunImportTool("a/b", "/out/E\"MP.dmp").ok());
  EXPECT_FALSE(RunImportTool("a/b", "/out/EMP.dmp\nfull=n").ok());
  EXPECT_FALSE(std::filesystem::exists(record_)) << "imp ran";

  // No imp on PATH at all: an error, and the parameter folder is still removed.
  ::setenv("PATH", "/nonexistent-kestrel-bin", 1);
  EXPECT_FALSE(RunImportTool("a/b", "/out/EMP.dmp").ok());
  EXPECT_TRUE(std::filesystem::is_empty(tmpFolder()));
}

}  // namespace
}  // namespace kestrel

// kestrel-cli decode run as a user would: values as arguments and a large
// batch through standard input, checked line by line, and its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "common/hex_text.h"
#include "oragen/values.h"

namespace {

namespace fs = std::filesystem;

using DecodeRun = kestrel::cli_test::CommandRun;

// Gives each test its own temp folder. decode() writes the standard input text to a file there and
// runs the command with its input redirected from that file.
class CliDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrel-cli-decode-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs "kestrel-cli decode ARGUMENTS" in the C locale, with stdin from a
  // file holding stdinText.
  DecodeRun decode(const std::string& arguments, const std::string& stdinText = "") {
    const fs::path in = dir_ / "stdin.txt";
    const fs::path err = dir_ / "stderr.txt";
    // Binary mode writes the text byte for byte, so the "\r\n" endings that a test puts in reach
    // the command unchanged.
    std::ofstream(in, std::ios::binary) << stdinText;
    // The stdin path is wrapped in single quotes, so the temp folder's path must not contain one.
    // Each call overwrites the stdin and stderr files of the previous call.
    return kestrel::cli_test::RunCommand("LC_ALL=C " + std::string(KESTREL_CLI_PATH) + " decode " +
                                             arguments + " <'" + in.string() + "'",
                                         err);
  }

  fs::path dir_;
};

// Each case expects one output line per value, in argument order. An empty argument '' gives an
// empty line.
TEST_F(CliDecodeTest, ValuesFromArguments) {
  struct Case {
    const char* arguments;
    const char* out;
  };
  const Case cases[] = {
      {"--type 2 C10B1F 3e6466 80 'C9 63 4D 37 21 0B 63 4D 37 21'",
       "10.3\n-1\n0\n987654321098765432\n"},
      {"--type 12 78720C1F183C3C", "2014-12-31 23:59:59\n"},
      {"--type 181 78720C1F100101000000001C3C", "2014-12-31 23:00:00.000000+08:00\n"},
      {"--type 183 7FFFFFFD38373662329B00", "-3 04:05:06.500000\n"},
      {"--type 100 BF800000", "1\n"},
      {"--type 100 --big-endian 000080BF", "1\n"},
      {"--type 1 --charset 852 D6D0CEC4", "中文\n"},
      {"--type 96 --charset 2000 004100420020", "AB\n"},
      {"--type 96 414220", "AB \n"},
      {"--type 23 01abff ''", "01ABFF\n\n"},
      {"--type 8 41", "A\n"},
      {"--type 24 41", "41\n"},
      {"--type 114 41", "type not support114\n"},
      {"--type 12 7872", "<bad value: DATE needs 7 bytes, got 2>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const DecodeRun run = decode(c.arguments);
    // Even a value of the wrong length or an unsupported type exits with 0, because its message is
    // printed on standard output in place of the value.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(CliDecodeTest, ManyValuesThroughStandardInput) {
  std::string input;
  std::string expected;
  for (int i = -10000; i < 10000; ++i) {
    // C++ % truncates toward zero, so a negative i gives a remainder from -6 to 0, and negating it
    // keeps the fraction digit between 0 and 6. For example, i = -10 gives -10 % 7 = -3, so the
    // value is "-10.3".
    const std::string decimal =
        std::to_string(i) + "." + std::to_string(i % 7 < 0 ? -(i % 7) : i % 7);
    // Every third line, negative i included, ends in "\r\n", so the reader must drop the carriage
    // return before parsing the hex.
    input += kestrel::HexText(oragen::EncodeNumber(decimal)) + (i % 3 == 0 ? "\r\n" : "\n");
    std::string text = decimal;
    // The last character is '0' only when the fraction digit is 0, so dropping two characters
    // removes ".0". For example, i = 21 gives "21.0", which becomes "21".
    if (text.back() == '0') text.resize(text.size() - 2);  // "12.0" shows as "12"
    if (text == "-0") text = "0";
    expected += text + "\n";
  }
  // The single argument "-" makes decode read its values from standard input, one per line.
  const DecodeRun run = decode("--type 2 -", input);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

TEST_F(CliDecodeTest, UsageErrorsAndBadHex) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* stdinText;
    const char* out;
    const char* errText;
  };
  const Case cases[] = {
      {"no type", "C102", "", "", "usage"},
      {"type not a number", "--type NUMBER C102", "", "", "usage"},
      {"no values", "--type 2", "", "", "usage"},
      {"unknown option", "--type 2 --bogus C102", "", "", "unknown option --bogus"},
      {"odd digits", "--type 2 C10", "", "", "not a hex value: 'C10'"},
      {"bad hex stops before any output", "--type 2 C102 XY", "", "", "not a hex value: 'XY'"},
      {"bad line on stdin", "--type 2 -", "C102\nC1G2\nC102\n", "1\n", "(line 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeRun run = decode(c.arguments, c.stdinText);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.errText), std::string::npos) << run.err;
  }
}

}  // namespace

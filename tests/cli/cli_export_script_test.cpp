// kestrel-cli script and source on the sample database: SCOTT.EMP's script to
// stdout and to a file, HR's procedure, function and trigger in line order,
// and the exit status of unknown objects, unwritable files and misuse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_runner.h"

namespace {

namespace fs = std::filesystem;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;

using kestrel::cli_test::ReadText;

// Runs command with its standard error dropped.
CommandRun RunShell(const std::string& command) {
  return kestrel::cli_test::RunCommand(command, "/dev/null");
}

// The exact bytes expected from script for SCOTT.EMP, with CRLF line ends and every column marked
// null; both stdout and the --out file must match it byte for byte.
constexpr const char* kEmpScript =
    "create table EMP( \r\n"
    "EMPNO number (4,0) null,\r\n"
    "ENAME VARCHAR2(10) null,\r\n"
    "JOB VARCHAR2(9) null,\r\n"
    "MGR number (4,0) null,\r\n"
    "HIREDATE date null,\r\n"
    "SAL number (7,2) null,\r\n"
    "COMM number (7,2) null,\r\n"
    "DEPTNO number (2,0) null\r\n"
    ")\r\n";

class CliExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the folder name keeps parallel runs of the suite apart, and remove_all
    // first clears whatever an earlier process with the same id left behind.
    dir_ = fs::temp_directory_path() / ("kestrel-cli-export-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // oragen sample writes system01.dbf, users01.dbf and users02.dbf into dir_, the three files
    // that cli passes to every command.
    ASSERT_EQ(RunShell(std::string(ORAGEN_PATH) + " sample " + Quote(dir_.string())).exitCode, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static CommandRun cli(const std::string& command, const std::string& arguments) {
    // Each path is quoted so that a temporary folder with spaces stays one shell argument.
    auto file = [](const char* name) { return Quote((dir_ / name).string()); };
    return RunShell(std::string(KESTREL_CLI_PATH) + " " + command + " --system " +
                    file("system01.dbf") + " --user " + file("users01.dbf") + " --user " +
                    file("users02.dbf") + " " + arguments);
  }
  // One folder for the whole suite, set in SetUpTestSuite before any test runs and shared by every
  // case.
  static inline fs::path dir_;
};

TEST_F(CliExport, ScriptOfScottEmpToStdoutAndFile) {
  const CommandRun out = cli("script", "SCOTT.EMP");
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, kEmpScript);

  const fs::path path = dir_ / "emp.sql";
  // The owner written in lower case still gives the same script, and with --out nothing at all
  // reaches stdout.
  const CommandRun toFile = cli("script", "scott.EMP --out " + Quote(path.string()));
  EXPECT_EQ(toFile.exitCode, 0);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadText(path), kEmpScript);
}

// The fractional-second and leading-field digits come from COL$ SCALE and PRECISION#.
TEST_F(CliExport, DatetimeAndIntervalColumnsKeepTheirDigits) {
  const CommandRun out = cli("script", "HR.ALL_TYPES");
  EXPECT_EQ(out.exitCode, 0);
  for (const char* line :
       {"T_TIMESTAMP TIMESTAMP(6) null", "T_TIMESTAMP_TZ TIMESTAMP(6) WITH TIME ZONE null",
        "T_TIMESTAMP_LTZ TIMESTAMP(6) WITH LOCAL TIME ZONE null",
        "I_YEAR_MONTH INTERVAL YEAR(2) TO MONTH null",
        "I_DAY_SECOND INTERVAL DAY(2) TO SECOND(6) null"}) {
    // On a miss the message shows the missing line and the whole script.
    EXPECT_NE(out.out.find(line), std::string::npos) << line << "\n" << out.out;
  }
}

TEST_F(CliExport, SourceOfEachKindInLineOrder) {
  struct Case {
    const char* name;
    const char* start;
    const char* end;
  };
  // Only the head and tail of each source are checked; find from position 1 requires that "create
  // " appears nowhere but at the very start, so a second copy of the header would fail.
  const Case cases[] = {
      {"SECURE_DML", "create PROCEDURE secure_dml\r\nIS\r\nBEGIN\r\n",
       "  END IF;\r\nEND secure_dml;\r\n"},
      {"ANNUAL_SALARY",
       "create FUNCTION annual_salary (p_empno IN NUMBER) RETURN NUMBER\r\nIS\r\n  v_sal "
       "NUMBER;\r\n",
       "  RETURN v_sal;\r\nEND annual_salary;\r\n"},
      {"CL_EMP_CHECK", "create TRIGGER cl_emp_check\r\n  BEFORE INSERT OR UPDATE ON cl_emp\r\n",
       "  END IF;\r\nEND;\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each object writes to a file of its own name, so one case never reads the file another case
    // wrote.
    const fs::path path = dir_ / (std::string(c.name) + ".txt");
    const CommandRun run =
        cli("source", std::string("HR.") + c.name + " --out " + Quote(path.string()));
    EXPECT_EQ(run.exitCode, 0);
    const std::string text = ReadText(path);
    EXPECT_TRUE(text.starts_with(c.start)) << text;
    EXPECT_TRUE(text.ends_with(c.end)) << text;
    EXPECT_EQ(text.find("create ", 1), std::string::npos) << text;
  }
}

TEST_F(CliExport, FailuresAndMisuse) {
  // A folder that is never created, so opening this path for writing fails.
  const std::string missingFolder = Quote((dir_ / "no-such-folder" / "x.txt").string());
  struct Case {
    const char* command;
    std::string arguments;
    int exitCode;
  };
  // Exit 1 marks a failed run: an unknown table, owner or stored code, or an unwritable output
  // file. Exit 2 marks misuse: source without --out, a name with no owner, or an unknown option.
  const Case cases[] = {
      {"script", "SCOTT.NO_SUCH_TABLE", 1},
      {"script", "NOBODY.EMP", 1},
      {"script", "SCOTT.EMP --out " + missingFolder, 1},
      {"source", "HR.NO_SUCH_CODE --out " + missingFolder, 1},
      {"source", "SCOTT.EMP --out " + missingFolder, 1},  // a table is no stored code
      {"source", "HR.SECURE_DML --out " + missingFolder, 1},
      {"source", "HR.SECURE_DML", 2},
      {"script", "EMP", 2},
      {"script", "SCOTT.EMP --obj x", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.arguments);
    // The trace names the command and arguments, so a failing case shows which one it was.
    EXPECT_EQ(cli(c.command, c.arguments).exitCode, c.exitCode);
  }
}

}  // namespace

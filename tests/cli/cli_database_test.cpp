// kestrel-cli users, objects, rows and info's dictionary lines, run as a user
// would on the sample database the builder writes, in both ways of finding a
// table's blocks; the row formats; and the exit status of failures and misuse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/row_output.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "command_runner.h"

namespace {

namespace fs = std::filesystem;

// The large table of the sample: 12 000 rows, more than two pages.
constexpr const char* kLargeTable = LARGE_TABLE;
// The count the pages of the large table must add up to, and so also the row count of an --all
// read.
constexpr int kLargeTableRows = 12000;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;
using kestrel::cli_test::RunCommand;

// Splits text at each occurrence of end and drops the separators, for example "a\r\nb\r\n" with
// "\r\n" gives {"a", "b"}. Text after the last end is not returned. Empty text gives no lines and
// passes the check.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  // start reaches the text's size only when the text is empty or ends with end. Otherwise the test
  // fails, but the lines found so far are still returned.
  EXPECT_EQ(start, text.size()) << "output does not end with a line end";
  return lines;
}

// getline drops a trailing empty field, so "a\tb\t" gives {"a", "b"}. An empty middle field is
// kept: "a\t\tb" gives three fields. An empty line gives no fields.
std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
  return fields;
}

// One sample database for the whole suite; each test reads it only.
class CliDatabase : public ::testing::Test {
 protected:
  // The process id in the directory name keeps concurrent runs of the suite from sharing files.
  // The sample is written by running the generator at ORAGEN_PATH, and a failing run stops the
  // setup through ASSERT.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kestrel-cli-db-test-" + std::to_string(::getpid()));
    const CommandRun made = kestrel::cli_test::WriteSampleInto(dir_, ORAGEN_PATH);
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // mode is appended right after the last file, so it must start with a space, as every entry of
  // kModes but the empty one does.
  static std::string sample(const std::string& mode = "") {
    auto file = [](const char* name) { return Quote((dir_ / name).string()); };
    return "--system " + file("system01.dbf") + " --user " + file("users01.dbf") + " --user " +
           file("users02.dbf") + mode;
  }
  // Each run's stderr goes through one file in dir_, so runs must not overlap.
  static CommandRun cli(const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }
  // The object number objects prints for USER's NAME.
  static std::string objectNumber(const std::string& user, const std::string& name,
                                  const std::string& options = "") {
    // The pattern needs the name at a line start, followed by a tab and digits and then a newline.
    // So EMP does not match XEMP or EMP2. When no line matches, including when the command fails,
    // the result is an empty string.
    const CommandRun run = cli("objects " + sample() + " " + user + options);
    std::smatch match;
    if (!std::regex_search(run.out, match, std::regex("(^|\n)" + name + "\t([0-9]+)\n"))) return "";
    return match[2].str();
  }

  static inline fs::path dir_;
};

// The empty entry reads a table through its segment headers. The other two scan the files in full,
// once with free blocks skipped. Loops label each run by whether mode[0] is set.
const char* const kModes[] = {"", " --full-scan", " --full-scan --skip-free-blocks"};

TEST_F(CliDatabase, UsersObjectsAndRowsInBothModes) {
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode[0] ? mode : "segment headers");
    const CommandRun users = cli("users " + sample(mode));
    ASSERT_EQ(users.exitCode, 0) << users.err;
    const auto userNames = Lines(users.out);
    for (const char* name : {"SYS", "SYSTEM", "SCOTT", "HR"}) {
      EXPECT_NE(std::find(userNames.begin(), userNames.end(), name), userNames.end()) << name;
    }
    // The users listing must come sorted, one name per line.
    EXPECT_TRUE(std::is_sorted(userNames.begin(), userNames.end())) << users.out;

    const CommandRun objects = cli("objects " + sample(mode) + " SCOTT");
    ASSERT_EQ(objects.exitCode, 0) << objects.err;
    for (const char* table : {"BONUS", "DEPT", "EMP", "SALGRADE"}) {
      EXPECT_TRUE(
          std::regex_search(objects.out, std::regex(std::string("(^|\n)") + table + "\t[0-9]+\n")))
          << table << " in\n"
          << objects.out;
    }

    const CommandRun emp = cli("rows " + sample(mode) + " SCOTT.EMP");
    ASSERT_EQ(emp.exitCode, 0) << emp.err;
    const auto lines = Lines(emp.out);
    // The header line plus the 14 rows of the sample's EMP.
    ASSERT_EQ(lines.size(), 15u) << emp.out;
    const auto header = Fields(lines[0], '\t');
    EXPECT_EQ(header.front(), "EMPNO");
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(Fields(lines[i], '\t').size(), header.size()) << lines[i];
      // EMPNO is the first column, so a first field of one or two digits would be a grid row
      // number printed before it.
      EXPECT_FALSE(std::regex_match(Fields(lines[i], '\t').front(), std::regex("[0-9]{1,2}")))
          << "the grid's row number is printed: " << lines[i];
    }
  }
}

TEST_F(CliDatabase, InfoTellsTheCharacterSetsAndVersion) {
  const CommandRun info = cli("info " + sample());
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // Each pattern needs a newline before it, so none of these can be the first line of the output.
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\ncharacter set: [A-Z0-9]+\n"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\nnational character set: [A-Z0-9]+\n")));
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\nversion: [0-9][0-9.]*\n")));
}

TEST_F(CliDatabase, LargeTablePagesAddUpToTheWholeTable) {
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode[0] ? mode : "segment headers");
    std::string header, paged;
    std::size_t pagedRows = 0;
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE(page);
      const CommandRun run =
          cli("rows " + sample(mode) + " " + kLargeTable + " --page " + std::to_string(page));
      ASSERT_EQ(run.exitCode, 0) << run.err;
      auto lines = Lines(run.out);
      ASSERT_FALSE(lines.empty());
      if (page == 1) header = lines[0];
      EXPECT_EQ(lines[0], header);
      // One line less than the page, for its header.
      const std::size_t rows = lines.size() - 1;
      // A page ends after the block that takes it past 5000 rows.
      if (page < 3) {
        // Only the first two pages are full. Page three holds what is left of the 12000 rows.
        EXPECT_GT(rows, 5000u);
      }
      // The bound on how far one block can carry a page past 5000 rows.
      EXPECT_LT(rows, 5600u);
      pagedRows += rows;
      // Keeps each page's body without its header line, the +1 skipping that line's newline.
      paged += run.out.substr(lines[0].size() + 1);
    }
    EXPECT_EQ(pagedRows, static_cast<std::size_t>(kLargeTableRows));

    // The whole table, read by one thread or several, is the pages joined.
    for (const char* jobs : {"", " --jobs 1", " --jobs 4"}) {
      SCOPED_TRACE(jobs);
      // With any number of jobs, the rows must come out in the same order as the pages joined, not
      // merely as the same set.
      const CommandRun all = cli("rows " + sample(mode) + " " + kLargeTable + " --all" + jobs);
      ASSERT_EQ(all.exitCode, 0) << all.err;
      EXPECT_EQ(all.out, header + "\n" + paged);
    }

    // Three pages hold all 12000 rows, so page 4 must fail with exit 1.
    const CommandRun past = cli("rows " + sample(mode) + " " + kLargeTable + " --page 4");
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_NE(past.err.find("past the last page"), std::string::npos) << past.err;
  }
}

// The same rows, as data fields: a NULL (shown "<NULL>" in TSV) is an empty,
// unquoted field; every other field is the text TSV shows.
TEST_F(CliDatabase, CsvKeepsTheSameRowsAsTsv) {
  const CommandRun tsv = cli("rows " + sample() + " SCOTT.EMP");
  const CommandRun csv = cli("rows " + sample() + " SCOTT.EMP --format csv");
  // Only the CSV run's exit status is checked. The TSV output is only used through its lines.
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const auto tsvLines = Lines(tsv.out);
  // CSV lines end with CR LF, so they are split on that and not on a bare LF.
  const auto csvLines = Lines(csv.out, "\r\n");
  ASSERT_EQ(csvLines.size(), tsvLines.size());
  for (std::size_t i = 0; i < tsvLines.size(); ++i) {
    const std::vector<std::string> fields = Fields(tsvLines[i], '\t');
    std::string expected;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (k > 0) expected += ',';
      // A NULL adds only the separator, leaving an empty unquoted field.
      if (fields[k] == "<NULL>") continue;
      const std::string one = kestrel::cli::FormatLine({fields[k]}, kestrel::cli::RowFormat::kCsv);
      // FormatLine on one field gives its CSV text followed by CR LF. For example, an empty field
      // gives "\"\"\r\n", which is cut to "\"\"".
      expected += one.substr(0, one.size() - 2);  // without its CR LF
    }
    EXPECT_EQ(csvLines[i], expected);
  }
}

TEST(RowOutput, FieldsAreQuotedOrEscapedWhereTheyWouldBreakTheLine) {
  using kestrel::cli::FormatLine;
  using kestrel::cli::RowFormat;
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    const char* csv;
    const char* tsv;
  };
  // Line breaks are quoted in CSV but backslash-escaped in TSV. A tab is only escaped in TSV, and
  // a backslash is doubled only there.
  const Case cases[] = {
      // An empty text is quoted, so it is never taken for a NULL (an empty field).
      {"plain", {"7369", "SMITH", ""}, "7369,SMITH,\"\"\r\n", "7369\tSMITH\t\n"},
      {"comma", {"a,b", "c"}, "\"a,b\",c\r\n", "a,b\tc\n"},
      {"quote", {"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n", "say \"hi\"\n"},
      {"line breaks", {"one\ntwo", "x\ry"}, "\"one\ntwo\",\"x\ry\"\r\n", "one\\ntwo\tx\\ry\n"},
      {"tab and backslash", {"a\tb", "c\\d"}, "a\tb,c\\d\r\n", "a\\tb\tc\\\\d\n"},
      {"utf-8", {"中文", "Ä"}, "中文,Ä\r\n", "中文\tÄ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatLine(c.fields, RowFormat::kCsv), c.csv);
    EXPECT_EQ(FormatLine(c.fields, RowFormat::kTsv), c.tsv);
  }
}

// Names from a datafile can hold any byte: what could drive the terminal is
// printed as \xHH, everything else as it is.
TEST(TerminalText, ControlCharactersAreEscaped) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
    // The text expected when TerminalText is called with its second argument true.
    std::string shownInMessage;  // line breaks kept
  };
  // "\xc2\x9b" is a C1 control in UTF-8 and is escaped byte by byte. The literal is split before
  // "31m" so the hex escape does not take in those digits. A lone C2 at the end has no byte after
  // it and is kept.
  const Case cases[] = {
      {"plain", "EMP", "EMP", "EMP"},
      {"escape sequence", "T\x1b[2J", "T\\x1B[2J", "T\\x1B[2J"},
      {"tab, CR, LF, DEL", "A\tB\rC\nD\x7f", "A\\x09B\\x0DC\\x0AD\\x7F", "A\\x09B\\x0DC\nD\\x7F"},
      {"NUL", std::string("A\0B", 3), "A\\x00B", "A\\x00B"},
      {"C1 control in UTF-8", "A\xc2\x9b" "31m", "A\\xC2\\x9B31m", "A\\xC2\\x9B31m"},
      {"other UTF-8 kept", "n\xc3\xa9\xc2\xa0", "n\xc3\xa9\xc2\xa0", "n\xc3\xa9\xc2\xa0"},
      {"lone C2 at the end", "A\xc2", "A\xc2", "A\xc2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kestrel::cli::TerminalText(c.text), c.shown);
    EXPECT_EQ(kestrel::cli::TerminalText(c.text, true), c.shownInMessage);
  }
}

// USER.TABLE and --obj N looked up among the user's tables: the one table
// they name, or why there is none or more than one.
TEST(FindTable, ByNameNumberOrBoth) {
  kestrel::Dictionary d;
  // SCOTT is user 8 and HR is user 5. No user 6 exists, which the ORPHAN object's case relies on.
  d.sysUsers = {{8, "SCOTT"}, {5, "HR"}};
  // The third field of each object is its owner's user number and the fourth its name. The cases
  // use type 2 for a table, type 7 for RAISE, which is not a table, and 128 in the sixth field for
  // the object in the recycle bin.
  d.sysObjects = {
      {100, 100, 8, "EMP", 2, 0, ""},      {101, 101, 8, "DEPT", 2, 0, ""},
      {102, 102, 8, "BIN$ab", 2, 128, ""}, {105, 105, 8, "RAISE", 7, 0, ""},
      {109, 109, 8, "EMP", 2, 0, ""},      {110, 110, 6, "ORPHAN", 2, 0, ""},
  };
  struct Case {
    const char* name;
    std::optional<std::string> qualified;
    std::optional<std::int32_t> objNo;
    bool dropped;
    std::int32_t found;  // 0: none, with why
    const char* why;
  };
  // found is the object number expected back, and why is the message expected when nothing is
  // found. Two tables share the name SCOTT.EMP, so the name alone is refused until --obj picks one
  // of them.
  const Case cases[] = {
      {"by name", "SCOTT.DEPT", {}, false, 101, ""},
      {"user in lower case", "scott.DEPT", {}, false, 101, ""},
      {"table name is exact", "SCOTT.dept", {}, false, 0, "no table SCOTT.dept"},
      {"two of that name", "SCOTT.EMP", {}, false, 0,
       "2 tables are named SCOTT.EMP (object numbers 100 109); name one with --obj N"},
      {"two of that name, one chosen", "SCOTT.EMP", 109, false, 109, ""},
      {"number of another table", "SCOTT.EMP", 101, false, 0, "no table SCOTT.EMP"},
      {"by number", {}, 101, false, 101, ""},
      {"number of a procedure", {}, 105, false, 0, "no table object 105"},
      {"owner not in USER$", {}, 110, false, 0, "no object 110 with an owner in USER$"},
      {"no such number", {}, 999, false, 0, "no object 999 with an owner in USER$"},
      {"no such user", "NOBODY.EMP", {}, false, 0, "no user NOBODY"},
      {"recycle bin", "SCOTT.BIN$ab", {}, true, 102, ""},
      {"not in the recycle bin", {}, 101, true, 0, "no table object 101 in the recycle bin"},
      {"recycle bin only with dropped", "SCOTT.BIN$ab", {}, false, 0, "no table SCOTT.BIN$ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const kestrel::Trdsysobjects* table =
        kestrel::cli::FindTable(d, {c.qualified, c.objNo, {}}, c.dropped, why);
    // A null result is compared as object number 0.
    EXPECT_EQ(table ? table->objNo : 0, c.found);
    EXPECT_EQ(why, c.why);
  }
}

// Every dropped table must be missing from the live listing. It must be readable by number with
// --dropped and refused without it. A live table read by number, or with its user in lower case,
// gives the same rows as by name.
TEST_F(CliDatabase, RecycleBinTablesOnlyWithDroppedAndTablesByNumber) {
  const CommandRun live = cli("objects " + sample() + " HR");
  const CommandRun dropped = cli("objects " + sample() + " HR --dropped");
  ASSERT_EQ(dropped.exitCode, 0) << dropped.err;
  const auto droppedLines = Lines(dropped.out);
  ASSERT_FALSE(droppedLines.empty());
  for (const std::string& line : droppedLines) {
    // The trailing newline keeps one line from matching as a prefix of a longer one.
    EXPECT_EQ(live.out.find(line + "\n"), std::string::npos) << line;
    const auto fields = Fields(line, '\t');
    ASSERT_EQ(fields.size(), 2u);
    const CommandRun rows = cli("rows " + sample() + " --dropped --obj " + fields[1]);
    EXPECT_EQ(rows.exitCode, 0) << fields[0] << ": " << rows.err;
    EXPECT_FALSE(rows.out.empty());
    const CommandRun hidden = cli("rows " + sample() + " --obj " + fields[1]);
    // Without --dropped, a recycle-bin table's number is not found, and the read fails with exit
    // 1.
    EXPECT_EQ(hidden.exitCode, 1);
  }

  const std::string empNo = objectNumber("SCOTT", "EMP");
  ASSERT_FALSE(empNo.empty());
  const CommandRun byName = cli("rows " + sample() + " SCOTT.EMP");
  const CommandRun byNumber = cli("rows " + sample() + " --obj " + empNo);
  ASSERT_EQ(byNumber.exitCode, 0) << byNumber.err;
  EXPECT_EQ(byNumber.out, byName.out);
  EXPECT_EQ(cli("rows " + sample() + " scott.EMP").out, byName.out);
}

// Exit 2 is for misuse found in the arguments, and exit 1 for failures found while reading the
// files. In every case stderr names the problem and stdout stays empty.
TEST_F(CliDatabase, FailuresAndMisuseHaveTheirExitCodes) {
  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    const char* stderrText;
  };
  const Case cases[] = {
      {"rows without a table", "rows " + sample(), 2, "usage"},
      {"rows without the user", "rows " + sample() + " EMP", 2, "usage"},
      {"page 0", "rows " + sample() + " SCOTT.EMP --page 0", 2, "--page"},
      {"page not a number", "rows " + sample() + " SCOTT.EMP --page two", 2, "--page"},
      {"page and all", "rows " + sample() + " SCOTT.EMP --page 2 --all", 2, "usage"},
      {"unknown format", "rows " + sample() + " SCOTT.EMP --format xml", 2, "--format"},
      {"obj not a number", "rows " + sample() + " --obj x", 2, "--obj"},
      {"no jobs", "rows " + sample() + " SCOTT.EMP --all --jobs 0", 2, "--jobs"},
      {"jobs without all", "rows " + sample() + " SCOTT.EMP --jobs 2", 2, "--jobs"},
      {"no such table, all of it", "rows " + sample() + " SCOTT.NOPE --all", 1,
       "no table SCOTT.NOPE"},
      {"objects without a user", "objects " + sample(), 2, "usage"},
      {"unknown type", "objects " + sample() + " SCOTT --type view", 2, "usage"},
      {"users takes no name", "users " + sample() + " SCOTT", 2, "usage"},
      {"users without --system", "users", 2, "usage"},
      {"option of another command", "users " + sample() + " --all", 2, "unknown option"},
      {"no such user", "objects " + sample() + " NOBODY", 1, "no user NOBODY"},
      {"no such table", "rows " + sample() + " SCOTT.NOPE", 1, "no table SCOTT.NOPE"},
      {"no such object", "rows " + sample() + " --obj 999999", 1, "no object 999999"},
      {"missing SYSTEM datafile", "users --system " + Quote((dir_ / "gone.dbf").string()), 1,
       "file open error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = cli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // find looks for the text anywhere in stderr, so each case only needs a distinctive part of
    // the message.
    EXPECT_NE(run.err.find(c.stderrText), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace

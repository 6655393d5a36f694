// kestrel-cli unload on the sample database: HR and SCOTT written into a
// folder, each table's CSV against rows --all, the control files read by a
// parser of the SQL*Loader statements they use, and failures that do not
// stop the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "oragen/file_surgery.h"

namespace {

namespace fs = std::filesystem;
using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;

using kestrel::cli_test::ReadText;

using CsvRecord = std::vector<std::string>;

// RFC 4180 records (CR LF line ends, quoted fields with doubled quotes);
// nullopt when the text is not well formed.
std::optional<std::vector<CsvRecord>> ParseCsv(const std::string& text) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += text[i];
        }
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '"')
        field += text[i++];
    }
    if (i < text.size() && text[i] == ',') {
      record.push_back(field);
      field.clear();
      ++i;
    } else if (text.compare(i, 2, "\r\n") == 0) {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  if (!record.empty() || !field.empty()) return std::nullopt;  // no CR LF at the end
  return records;
}

// Whether text has the shape: '#' a digit, 'Y' a year (an optional '-' and
// one to four digits), 'S' a sign, any other character itself.
bool FitsShape(const std::string& text, const std::string& shape) {
  std::size_t at = 0;
  const auto digit = [&text, &at] {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
  };
  for (char want : shape) {
    if (want == '#') {
      if (!digit()) return false;
      ++at;
    } else if (want == 'Y') {
      if (at < text.size() && text[at] == '-') ++at;
      std::size_t digits = 0;
      for (; digit() && digits < 4; ++digits) ++at;
      if (digits == 0) return false;
    } else if (want == 'S') {
      if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
      ++at;
    } else {
      if (at >= text.size() || text[at] != want) return false;
      ++at;
    }
  }
  return at == text.size();
}

// The part of SQL*Loader's control-file language the unload writes:
//   [OPTIONS (SKIP=n)] LOAD DATA [CHARACTERSET name] INFILE 'file' ["STR X'hex'"]
//   [APPEND|REPLACE|TRUNCATE|INSERT] INTO TABLE "owner"."table"
//   FIELDS TERMINATED BY (',' | X'hex') [OPTIONALLY ENCLOSED BY '"']
//   [TRAILING NULLCOLS] ( field [, field ...] )
// where field is "name" [CHAR(n) | DATE "mask" | TIMESTAMP "mask" |
// TIMESTAMP WITH TIME ZONE "mask"].
struct ControlField {
  std::string name;
  std::string type;  // "", "CHAR", "DATE", "TIMESTAMP", "TIMESTAMP WITH TIME ZONE"
  std::string mask;  // date masks
  long long length = 0;
};

struct ControlFile {
  long long skip = 0;
  std::string characterSet;
  std::string infile;
  std::string recordTerminator;
  std::string method = "INSERT";
  std::string owner;
  std::string table;
  std::string terminator;
  std::string enclosure;
  bool trailingNullcols = false;
  std::vector<ControlField> fields;
};

class ControlParser {
 public:
  explicit ControlParser(std::string text) : text_(std::move(text)) {}

  std::optional<ControlFile> parse() {
    ControlFile c;
    if (keyword("OPTIONS")) {
      if (!symbol('(') || !keyword("SKIP") || !symbol('=') || !number(c.skip) || !symbol(')')) {
        return std::nullopt;
      }
    }
    if (!keyword("LOAD") || !keyword("DATA")) return std::nullopt;
    if (keyword("CHARACTERSET") && !word(c.characterSet)) return std::nullopt;
    if (!keyword("INFILE") || !quoted('\'', c.infile)) return std::nullopt;
    std::string str;
    if (peek('"')) {
      if (!quoted('"', str)) return std::nullopt;
      ControlParser inner(str);
      if (!inner.keyword("STR") || !inner.literal(c.recordTerminator) || !inner.atEnd()) {
        return std::nullopt;
      }
    }
    for (const char* method : {"APPEND", "REPLACE", "TRUNCATE", "INSERT"}) {
      if (keyword(method)) c.method = method;
    }
    if (!keyword("INTO") || !keyword("TABLE") || !quoted('"', c.owner) || !symbol('.') ||
        !quoted('"', c.table)) {
      return std::nullopt;
    }
    if (!keyword("FIELDS") || !keyword("TERMINATED") || !keyword("BY") || !literal(c.terminator)) {
      return std::nullopt;
    }
    if (keyword("OPTIONALLY")) {
      if (!keyword("ENCLOSED") || !keyword("BY") || !literal(c.enclosure)) return std::nullopt;
    }
    if (keyword("TRAILING")) {
      if (!keyword("NULLCOLS")) return std::nullopt;
      c.trailingNullcols = true;
    }
    if (!symbol('(')) return std::nullopt;
    do {
      ControlField f;
      if (!quoted('"', f.name)) return std::nullopt;
      if (keyword("CHAR")) {
        f.type = "CHAR";
        if (!symbol('(') || !number(f.length) || !symbol(')')) return std::nullopt;
      } else if (keyword("DATE")) {
        f.type = "DATE";
        if (!quoted('"', f.mask)) return std::nullopt;
      } else if (keyword("TIMESTAMP")) {
        f.type = "TIMESTAMP";
        if (keyword("WITH")) {
          if (!keyword("TIME") || !keyword("ZONE")) return std::nullopt;
          f.type = "TIMESTAMP WITH TIME ZONE";
        }
        if (!quoted('"', f.mask)) return std::nullopt;
      }
      c.fields.push_back(f);
    } while (symbol(','));
    if (!symbol(')') || !atEnd()) return std::nullopt;
    return c;
  }

 private:
  void blanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool atEnd() {
    blanks();
    return pos_ == text_.size();
  }
  bool peek(char c) {
    blanks();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  bool symbol(char c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  bool word(std::string& out) {
    blanks();
    const std::size_t from = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
      ++pos_;
    }
    out = text_.substr(from, pos_ - from);
    return !out.empty();
  }
  // A keyword in any case, as a whole word; the position is kept when absent.
  bool keyword(const std::string& expected) {
    const std::size_t from = pos_;
    std::string got;
    if (word(got)) {
      std::string upper;
      for (char ch : got) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (upper == expected) return true;
    }
    pos_ = from;
    return false;
  }
  bool number(long long& out) {
    std::string digits;
    if (!word(digits) || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(digits);
    return true;
  }
  // Between quote characters, a doubled quote standing for one.
  bool quoted(char quote, std::string& out) {
    if (!symbol(quote)) return false;
    out.clear();
    for (; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] != quote) {
        out += text_[pos_];
      } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
        out += quote;
        ++pos_;
      } else {
        ++pos_;
        return true;
      }
    }
    return false;
  }
  // 'c' or X'hex' (given back as the bytes).
  bool literal(std::string& out) {
    blanks();
    if (pos_ + 1 < text_.size() && (text_[pos_] == 'X' || text_[pos_] == 'x') &&
        text_[pos_ + 1] == '\'') {
      ++pos_;
      std::string hex;
      if (!quoted('\'', hex) || hex.empty() || hex.size() % 2 != 0 ||
          hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return false;
      }
      out.clear();
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      }
      return true;
    }
    return quoted('\'', out) && !out.empty();
  }

  std::string text_;
  std::size_t pos_ = 0;
};

class CliUnload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kestrel-cli-unload-test-" + std::to_string(::getpid()));
    ASSERT_EQ(kestrel::cli_test::WriteSampleInto(dir_, ORAGEN_PATH).exitCode, 0);
    one_ = Run("unload HR SCOTT --jobs 1 --dir " + Quote((dir_ / "jobs1").string()));
    three_ = Run("unload hr SCOTT --jobs 3 --dir " + Quote((dir_ / "jobs3").string()));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string Cli(const std::string& command) {
    return std::string(KESTREL_CLI_PATH) + " " + command + " --system " +
           Quote((dir_ / "system01.dbf").string()) + " --user " +
           Quote((dir_ / "users01.dbf").string()) + " --user " +
           Quote((dir_ / "users02.dbf").string());
  }
  static CommandRun Run(const std::string& command) {
    return kestrel::cli_test::RunCommand(Cli(command), dir_ / "stderr.txt");
  }

  // USER's tables as the objects command lists them.
  static std::vector<std::string> TablesOf(const std::string& user) {
    std::vector<std::string> names;
    std::istringstream lines(Run("objects " + user).out);
    for (std::string line; std::getline(lines, line);)
      names.push_back(line.substr(0, line.find('\t')));
    return names;
  }

  static fs::path dir_;
  static CommandRun one_;
  static CommandRun three_;
};

fs::path CliUnload::dir_;
CommandRun CliUnload::one_;
CommandRun CliUnload::three_;

// Every table of both users: three files each, a report line each, and the
// CSV's records those of rows --all with NULL as an empty field.
TEST_F(CliUnload, WritesEveryTableAsRowsAllReadsIt) {
  ASSERT_EQ(one_.exitCode, 0) << one_.err;
  const std::string report = ReadText(dir_ / "jobs1" / "unload-report.txt");
  std::size_t tables = 0;
  for (const std::string user : {"HR", "SCOTT"}) {
    const std::vector<std::string> names = TablesOf(user);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
      SCOPED_TRACE(user + "." + name);
      ++tables;
      const fs::path stem = dir_ / "jobs1" / (user + "_" + name);
      EXPECT_TRUE(fs::is_regular_file(stem.string() + ".ctl"));
      EXPECT_EQ(ReadText(stem.string() + ".sql"), Run("script " + user + "." + name).out);
      EXPECT_NE(report.find(user + "." + name + "\t"), std::string::npos);

      const auto unloaded = ParseCsv(ReadText(stem.string() + ".csv"));
      auto expected = ParseCsv(Run("rows " + user + "." + name + " --all --format csv").out);
      ASSERT_TRUE(unloaded && expected);
      for (std::size_t r = 1; r < expected->size(); ++r) {
        for (std::string& field : (*expected)[r]) {
          if (field == "<NULL>") field.clear();
        }
      }
      EXPECT_EQ(*unloaded, *expected);
    }
  }
  // One line a table, then the total.
  EXPECT_EQ(static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')), tables + 1);
  const std::string total = "\ntotal\t" + std::to_string(tables) + " tables\t";
  EXPECT_NE(report.find(total), std::string::npos) << report;
  EXPECT_NE(report.find("\t0 failed\n"), std::string::npos) << report;
}

TEST_F(CliUnload, AnyNumberOfJobsWritesTheSameFiles) {
  ASSERT_EQ(three_.exitCode, 0) << three_.err;
  std::size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "jobs1")) {
    const std::string name = entry.path().filename().string();
    if (name == "unload-report.txt") continue;  // holds the seconds
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadText(entry.path()), ReadText(dir_ / "jobs3" / name));
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ / "jobs3"),
                                                             fs::directory_iterator{})) -
                          1);
}

// The control file loads its CSV into its table: its fields are the CSV's
// header, and every date and timestamp text fits the mask it is read with.
TEST_F(CliUnload, ControlFilesDescribeTheirCsv) {
  struct MaskCase {
    const char* type;
    const char* mask;
    std::vector<const char*> shapes;  // what the decoder's texts of the type look like
  };
  const MaskCase kMasks[] = {
      {"DATE", "YYYY-MM-DD HH24:MI:SS", {"Y-##-## ##:##:##"}},
      {"TIMESTAMP", "YYYY-MM-DD HH24:MI:SS.FF", {"Y-##-## ##:##:##", "Y-##-## ##:##:##.######"}},
      {"TIMESTAMP WITH TIME ZONE",
       "YYYY-MM-DD HH24:MI:SS.FFTZH:TZM",
       {"Y-##-## ##:##:##.######S##:##"}},
  };
  std::map<std::string, int> masked;
  for (const char* stem : {"SCOTT_EMP", "HR_ALL_TYPES", "HR_BIG_ROWS"}) {
    SCOPED_TRACE(stem);
    const auto control =
        ControlParser(ReadText(dir_ / "jobs1" / (std::string(stem) + ".ctl"))).parse();
    ASSERT_TRUE(control);
    const auto csv = ParseCsv(ReadText(dir_ / "jobs1" / (std::string(stem) + ".csv")));
    ASSERT_TRUE(csv && !csv->empty());
    EXPECT_EQ(control->skip, 1);
    EXPECT_EQ(control->characterSet, "AL32UTF8");
    EXPECT_EQ(control->infile, std::string(stem) + ".csv");
    EXPECT_EQ(control->recordTerminator, "\r\n");
    EXPECT_EQ(control->method, "APPEND");
    EXPECT_EQ(control->owner + "_" + control->table, stem);
    EXPECT_EQ(control->terminator, ",");
    EXPECT_EQ(control->enclosure, "\"");
    EXPECT_TRUE(control->trailingNullcols);
    ASSERT_EQ(control->fields.size(), csv->front().size());
    for (std::size_t i = 0; i < control->fields.size(); ++i) {
      const ControlField& field = control->fields[i];
      EXPECT_EQ(field.name, csv->front()[i]);
      if (field.type == "CHAR") {
        EXPECT_GT(field.length, 255);
      }
      for (const MaskCase& c : kMasks) {
        if (field.type != c.type) continue;
        EXPECT_EQ(field.mask, c.mask) << field.name;
        ++masked[c.type];
        for (std::size_t r = 1; r < csv->size(); ++r) {
          const std::string& value = (*csv)[r][i];
          if (!value.empty()) {
            EXPECT_TRUE(std::any_of(c.shapes.begin(), c.shapes.end(), [&value](const char* shape) {
              return FitsShape(value, shape);
            })) << value;
          }
        }
      }
    }
  }
  EXPECT_GE(masked["DATE"], 3);
  EXPECT_EQ(masked["TIMESTAMP"], 2);  // TIMESTAMP and WITH LOCAL TIME ZONE
  EXPECT_EQ(masked["TIMESTAMP WITH TIME ZONE"], 1);

  // The parser is no rubber stamp: each of these breaks the grammar.
  const std::string good = ReadText(dir_ / "jobs1" / "SCOTT_DEPT.ctl");
  ASSERT_TRUE(ControlParser(good).parse());
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"LOAD DATA", "LOAD"},
           {"INTO TABLE \"SCOTT\".\"DEPT\"", "INTO TABLE \"SCOTT\"\"DEPT"},
           {"OPTIONALLY ENCLOSED BY '\"'", "OPTIONALLY ENCLOSED '\"'"},
           {"\"DNAME\",", "\"DNAME\""},
           {"\n)\n", "\n"}}) {
    SCOPED_TRACE(to);
    std::string broken = good;
    const auto at = broken.find(from);
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, from.size(), to);
    EXPECT_FALSE(ControlParser(broken).parse());
  }
}

// With no user named, every user but SYS and SYSTEM; TSV on request.
TEST_F(CliUnload, AllUsersButTheDictionaryOwnersAsTsv) {
  const fs::path out = dir_ / "all";
  const CommandRun run = Run("unload --format tsv --dir " + Quote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(out / "SCOTT_EMP.tsv"));
  EXPECT_TRUE(fs::is_regular_file(out / "HR_ALL_TYPES.tsv"));
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name.rfind("SYS_", 0), 0u) << name;
    EXPECT_NE(name.rfind("SYSTEM_", 0), 0u) << name;
  }
  EXPECT_EQ(ReadText(out / "SCOTT_EMP.tsv"), [] {
    std::string rows = Run("rows SCOTT.EMP --all --format tsv").out;
    for (std::size_t at; (at = rows.find("<NULL>")) != std::string::npos;) rows.erase(at, 6);
    return rows;
  }());
  const auto control = ControlParser(ReadText(out / "SCOTT_EMP.ctl")).parse();
  ASSERT_TRUE(control);
  EXPECT_EQ(control->terminator, "\t");
  EXPECT_EQ(control->recordTerminator, "\n");
  EXPECT_EQ(control->enclosure, "");

  // Named, SYS is unloaded too.
  const CommandRun sys = Run("unload SYS --dir " + Quote((dir_ / "sys").string()));
  EXPECT_TRUE(fs::exists(dir_ / "sys" / "SYS_OBJ$.csv")) << sys.err;
}

// A table whose file cannot be made is reported; the others are written,
// and the exit status says something was lost. Misuse exits with 2.
TEST_F(CliUnload, FailuresAndMisuse) {
  const fs::path out = dir_ / "planted";
  fs::create_directories(out);
  const fs::path elsewhere = dir_ / "elsewhere.txt";
  { std::ofstream(elsewhere) << "keep\n"; }
  fs::create_symlink(elsewhere, out / "SCOTT_EMP.csv");
  const CommandRun run = Run("unload SCOTT NOBODY --dir " + Quote(out.string()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no user NOBODY"), std::string::npos) << run.err;
  EXPECT_EQ(ReadText(elsewhere), "keep\n");
  EXPECT_TRUE(fs::is_regular_file(out / "SCOTT_SALGRADE.csv"));
  const std::string report = ReadText(out / "unload-report.txt");
  EXPECT_NE(report.find("SCOTT.EMP\t"), std::string::npos);
  EXPECT_NE(report.find("FAILED: "), std::string::npos) << report;
  EXPECT_NE(report.find("1 failed"), std::string::npos) << report;

  EXPECT_EQ(Run("unload SCOTT").exitCode, 2);
  EXPECT_EQ(Run("unload --dir " + Quote(out.string()) + " --format xml").exitCode, 2);
  EXPECT_EQ(Run("unload --dir " + Quote(out.string()) + " --jobs 0").exitCode, 2);
}

// A user datafile cut in half: the table that lost blocks keeps the rows of
// the blocks left, the report and the exit status tell, and the tables of
// the whole file are written as if nothing had happened.
TEST_F(CliUnload, LostBlocksAreReportedAndTheRunGoesOn) {
  const fs::path damaged = dir_ / "damaged";
  fs::create_directories(damaged);
  for (const char* file : {"system01.dbf", "users01.dbf", "users02.dbf"}) {
    fs::copy_file(dir_ / file, damaged / file, fs::copy_options::overwrite_existing);
  }
  const std::string cut = (damaged / "users02.dbf").string();  // HR.BIG_ROWS's tablespace
  oragen::TruncateFile(cut, oragen::FileSize(cut) / 2);
  const fs::path out = dir_ / "damaged-out";
  const CommandRun run = kestrel::cli_test::RunCommand(
      std::string(KESTREL_CLI_PATH) + " unload SCOTT HR --system " +
          Quote((damaged / "system01.dbf").string()) + " --user " +
          Quote((damaged / "users01.dbf").string()) + " --user " + Quote(cut) + " --dir " +
          Quote(out.string()) + " --report " + Quote((out / "report.json").string()),
      dir_ / "stderr.txt");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string report = ReadText(out / "unload-report.txt");
  const std::size_t line = report.find("HR.BIG_ROWS\t");
  ASSERT_NE(line, std::string::npos) << report;
  long long delivered = -1, read = -1, lost = -1;
  ASSERT_EQ(std::sscanf(report.c_str() + line,
                        "HR.BIG_ROWS\t%lld rows\t%lld blocks read\t%lld blocks lost", &delivered,
                        &read, &lost),
            3)
      << report;
  EXPECT_GT(lost, 0);
  const auto rows = ParseCsv(ReadText(out / "HR_BIG_ROWS.csv"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(static_cast<long long>(rows->size()) - 1, delivered);
  EXPECT_GT(rows->size(), 1u);
  EXPECT_EQ(ReadText(out / "SCOTT_EMP.csv"), ReadText(dir_ / "jobs1" / "SCOTT_EMP.csv"));
  EXPECT_NE(ReadText(out / "report.json").find("HR.BIG_ROWS"), std::string::npos);
}

// SQLite, when its shell is there, reads the CSV as RFC 4180 says.
TEST_F(CliUnload, SqliteImportsTheCsv) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  const fs::path db = dir_ / "import.db";
  const std::string csv = (dir_ / "jobs1" / "SCOTT_EMP.csv").string();
  const CommandRun run = kestrel::cli_test::RunCommand(
      "sqlite3 " + Quote(db.string()) + " " + Quote(".import --csv " + csv + " emp") + " " +
          Quote("SELECT ENAME, HIREDATE, COMM FROM emp WHERE EMPNO = 7839"),
      dir_ / "sqlite.txt");
  EXPECT_EQ(run.out, "KING|1981-11-17 00:00:00|\n") << run.err;
}

}  // namespace

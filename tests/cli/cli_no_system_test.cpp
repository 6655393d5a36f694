// kestrel-cli on the sample database without its SYSTEM datafile: every table
// comes back as a group of its data object's blocks with its row count and
// guessed column types, reads as the named table reads, takes --columns, and
// dumps, unloads and loads; and with OBJ$ rows lost from a damaged SYSTEM
// datafile, the tables they named come back the same way beside the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "cli/sqlite_rows.h"
#include "oragen/database_builder.h"
#include "oragen/file_surgery.h"
#include "oragen/values.h"

namespace kestrel::cli_test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSampleBlockSize = 8192;

struct GroupLine {
  std::string objNo;
  long long rows = -1;
  std::string columns;  // "COL1 NUMBER (14 of 14 values), …"
};

// objects UNKNOWN's lines by table name.
std::map<std::string, GroupLine> GroupsOf(const std::string& out) {
  std::map<std::string, GroupLine> groups;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    if (fields.size() < 4) continue;
    GroupLine group{fields[1], std::atoll(fields[3].c_str()), fields.size() > 4 ? fields[4] : ""};
    groups[fields[0]] = group;
  }
  return groups;
}

std::string Body(const std::string& out) { return out.substr(out.find('\n') + 1); }

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliNoSystem : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-nosys-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(WriteSampleInto(dir_ / "db", ORAGEN_PATH).exitCode, 0);
    users_ = " --user " + Quote((dir_ / "db" / "users01.dbf").string()) + " --user " +
             Quote((dir_ / "db" / "users02.dbf").string());
    withoutSystem_ = "--no-system" + users_;
    withSystem_ = "--system " + Quote((dir_ / "db" / "system01.dbf").string()) + users_;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static CommandRun cli(const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }

  static fs::path dir_;
  static std::string users_;
  static std::string withoutSystem_;
  static std::string withSystem_;
};

fs::path CliNoSystem::dir_;
std::string CliNoSystem::users_;
std::string CliNoSystem::withoutSystem_;
std::string CliNoSystem::withSystem_;

// The builder numbers the sample's data objects in creation order: the
// cluster EMP_DEPT 70000 (its member tables 1 and 2), then SCOTT's and HR's
// tables; the index-organized COUNTRIES_IOT is found by its leaf blocks.
struct SampleTable {
  const char* named;
  const char* group;
  long long rows;
};
constexpr SampleTable kSampleTables[] = {
    {"HR.CL_DEPT", "OBJ_70000_1", 3},  {"HR.CL_EMP", "OBJ_70000_2", 6},
    {"SCOTT.DEPT", "OBJ_70001", 4},    {"SCOTT.EMP", "OBJ_70002", 14},
    {"SCOTT.BONUS", "OBJ_70003", 0},   {"SCOTT.SALGRADE", "OBJ_70004", 5},
    {"HR.ALL_TYPES", "OBJ_70005", 4},  {"HR.BIG_ROWS", "OBJ_70006", 12000},
    {"HR.COUNTRIES_IOT", "OBJ_70011", 12},
};

TEST_F(CliNoSystem, EveryTableIsAGroupWithItsRowsReadAsTheNamedTableReads) {
  const CommandRun users = cli("users " + withoutSystem_);
  ASSERT_EQ(users.exitCode, 0) << users.err;
  EXPECT_EQ(users.out, "UNKNOWN\n");
  const CommandRun objects = cli("objects " + withoutSystem_ + " UNKNOWN");
  ASSERT_EQ(objects.exitCode, 0) << objects.err;
  const auto groups = GroupsOf(objects.out);
  // The sample's tables and its dropped table, nothing else.
  EXPECT_EQ(groups.size(), std::size(kSampleTables) + 1) << objects.out;
  for (const SampleTable& table : kSampleTables) {
    SCOPED_TRACE(table.named);
    ASSERT_EQ(groups.count(table.group), 1u) << objects.out;
    EXPECT_EQ(groups.at(table.group).rows, table.rows);
    // The guessed table gives the named table's rows, in its order; all of
    // these tables' columns are of types a guess can give back exactly.
    if (std::string(table.named) == "HR.ALL_TYPES") continue;
    const CommandRun named = cli("rows " + withSystem_ + " --full-scan " + table.named + " --all");
    const CommandRun guessed =
        cli("rows " + withoutSystem_ + " UNKNOWN." + table.group + " --all");
    ASSERT_EQ(guessed.exitCode, 0) << guessed.err;
    EXPECT_EQ(Body(guessed.out), Body(named.out));
  }
}

// info says what it cannot know without the SYSTEM datafile, and what the
// guessed text is read as instead.
TEST_F(CliNoSystem, InfoSaysWhatTheTextIsReadAs) {
  const CommandRun info = cli("info " + withoutSystem_);
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("character set: not known (no SYSTEM datafile); each guessed text "
                          "column is read as AL32UTF8 when its values hold well-formed "
                          "multi-byte UTF-8, else as WE8MSWIN1252\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("national character set: not known (no SYSTEM datafile); each "
                          "guessed NVARCHAR2 column (text in UTF-16) is read as AL16UTF16\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("version: not known (no SYSTEM datafile)\n"), std::string::npos);
}

TEST_F(CliNoSystem, TypedColumnsAreGuessedRight) {
  const auto groups = GroupsOf(cli("objects " + withoutSystem_ + " UNKNOWN").out);
  struct Case {
    const char* group;
    const char* column;  // COLn and its guessed type
  };
  const Case cases[] = {
      {"OBJ_70002", "COL1 NUMBER (14 of 14 values)"},    // EMP.EMPNO
      {"OBJ_70002", "COL2 VARCHAR2 (14 of 14 values)"},  // EMP.ENAME
      {"OBJ_70002", "COL5 DATE (14 of 14 values)"},      // EMP.HIREDATE
      {"OBJ_70002", "COL7 NUMBER (4 of 4 values)"},    // EMP.COMM, mostly NULL
      {"OBJ_70005", "COL2 NUMBER (3 of 3 values)"},    // ALL_TYPES.N_NUMBER, negative and fractional
      {"OBJ_70005", "COL4 VARCHAR2 (2 of 2 values)"},  // ALL_TYPES.C_VARCHAR2, Chinese in AL32UTF8
      {"OBJ_70005", "COL8 DATE (2 of 2 values)"},      // ALL_TYPES.D_DATE, year 1 too
      {"OBJ_70005", "COL9 TIMESTAMP (1 of 1 value)"},  // ALL_TYPES.T_TIMESTAMP
      {"OBJ_70005", "COL16 RAW (1 of 1 value)"},      // ALL_TYPES.R_RAW
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + c.column);
    ASSERT_EQ(groups.count(c.group), 1u);
    const std::string columns = ", " + groups.at(c.group).columns + ",";
    EXPECT_NE(columns.find(std::string(", ") + c.column + ","), std::string::npos) << columns;
  }
  // The guesses decode: a timestamp with its fraction, UTF-8 text.
  const CommandRun rows = cli("rows " + withoutSystem_ + " UNKNOWN.OBJ_70005 --all");
  ASSERT_EQ(rows.exitCode, 0) << rows.err;
  EXPECT_NE(rows.out.find("\t2020-02-29 12:30:45.123456\t"), std::string::npos) << rows.out;
  EXPECT_NE(rows.out.find("\t数据库\t"), std::string::npos) << rows.out;
}

TEST_F(CliNoSystem, ColumnsGivenOverrideTheGuessAndReRead) {
  const CommandRun raw =
      cli("rows " + withoutSystem_ + " UNKNOWN.OBJ_70001 --all --columns 2,23,1:873@3");
  ASSERT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(raw.out,
            "COL1\tCOL2\tCOL3\n10\t4143434F554E54494E47\tNEW YORK\n20\t5245534541524348\tDALLAS\n"
            "30\t53414C4553\tCHICAGO\n40\t4F5045524154494F4E53\tBOSTON\n");
  // Fewer columns, out of order: the third stored column alone.
  const CommandRun one = cli("rows " + withoutSystem_ + " UNKNOWN.OBJ_70001 --all --columns 1@3");
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.out, "COL3\nNEW YORK\nDALLAS\nCHICAGO\nBOSTON\n");
  const CommandRun bad = cli("rows " + withoutSystem_ + " UNKNOWN.OBJ_70001 --columns 2,x");
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("cannot read the column list"), std::string::npos) << bad.err;
  // One column list fits one table: a command over many refuses it.
  const CommandRun many = cli("unload " + withoutSystem_ + " UNKNOWN --columns 2 --dir " +
                              Quote((dir_ / "many").string()));
  EXPECT_EQ(many.exitCode, 2) << many.err;
}

TEST_F(CliNoSystem, GroupsDumpUnloadAndLoad) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const CommandRun dump = cli("dump " + withoutSystem_ + " UNKNOWN.OBJ_70002 --dir " +
                              Quote(out.string()));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_TRUE(fs::exists(out / "OBJ_70002.dmp")) << dump.out;

  const CommandRun unload =
      cli("unload " + withoutSystem_ + " UNKNOWN --format tsv --dir " + Quote(out.string()));
  ASSERT_EQ(unload.exitCode, 0) << unload.err;
  const CommandRun rows = cli("rows " + withoutSystem_ + " UNKNOWN.OBJ_70002 --all");
  const std::string unloaded = FileText(out / "UNKNOWN_OBJ_70002.tsv");
  // The header and every row, as rows gives them.
  EXPECT_EQ(std::count(unloaded.begin(), unloaded.end(), '\n'), 15) << unloaded;
  EXPECT_EQ(unloaded.substr(0, unloaded.find('\n')), rows.out.substr(0, rows.out.find('\n')));

  const fs::path target = out / "load.db";
  const CommandRun load =
      cli("load " + withoutSystem_ + " UNKNOWN.OBJ_70004 --db sqlite:" + Quote(target.string()));
  ASSERT_EQ(load.exitCode, 0) << load.err;
  EXPECT_EQ(SqliteTableText(target, "OBJ_70004"),
            "1\t700\t1200\n2\t1201\t1400\n3\t1401\t2000\n4\t2001\t3000\n5\t3001\t9999\n");
}

// OBJ$ rows lost with a wiped SYSTEM block: the tables they named have no
// name any more, but their blocks are there and come back as groups of
// UNKNOWN beside the tables still named; the named ones are no group. Their
// TAB$ and COL$ rows are whole, so they read with their own columns.
TEST_F(CliNoSystem, TablesWhoseObjRowsAreLostComeBackAsGroups) {
  const fs::path damaged = dir_ / "damaged";
  fs::remove_all(damaged);
  fs::create_directories(damaged);
  for (const char* name : {"system01.dbf", "users01.dbf", "users02.dbf"}) {
    fs::copy_file(dir_ / "db" / name, damaged / name);
  }
  const std::string system = (damaged / "system01.dbf").string();
  // The OBJ$ block (data object 18) holding SALGRADE's row.
  const std::uint64_t blocks = oragen::FileSize(system) / kSampleBlockSize;
  bool wiped = false;
  for (std::uint32_t b = 2; b < blocks && !wiped; ++b) {
    const auto image = oragen::ReadFileBytes(system, std::uint64_t{b} * kSampleBlockSize,
                                             kSampleBlockSize);
    const std::string text(image.begin(), image.end());
    if (image[0] == 6 && image[24] == 18 && image[25] == 0 && image[26] == 0 && image[27] == 0 &&
        text.find("SALGRADE") != std::string::npos) {
      oragen::ZeroFileBlock(system, kSampleBlockSize, b);
      wiped = true;
    }
  }
  ASSERT_TRUE(wiped);
  const std::string files = "--system " + Quote(system) + " --user " +
                            Quote((damaged / "users01.dbf").string()) + " --user " +
                            Quote((damaged / "users02.dbf").string()) + " --full-scan";

  const CommandRun scott = cli("objects " + files + " SCOTT");
  EXPECT_EQ(scott.out.find("SALGRADE"), std::string::npos) << scott.out;
  const CommandRun objects = cli("objects " + files + " UNKNOWN");
  ASSERT_EQ(objects.exitCode, 0) << objects.err;
  const auto groups = GroupsOf(objects.out);
  ASSERT_EQ(groups.count("OBJ_70004"), 1u) << objects.out;
  EXPECT_EQ(groups.at("OBJ_70004").rows, 5);
  // Its TAB$ and COL$ rows survived: it is read with its own columns.
  EXPECT_EQ(groups.at("OBJ_70004").columns, "columns of object 70004 from COL$");
  // No group for a table the dictionary still names.
  for (const SampleTable& table : kSampleTables) {
    const std::string named = table.named;
    const std::string owner = named.substr(0, named.find('.'));
    const std::string name = named.substr(named.find('.') + 1);
    const CommandRun listed = cli("objects " + files + " " + owner);
    if (listed.out.find(name + "\t") != std::string::npos) {
      EXPECT_EQ(groups.count(table.group), 0u) << table.named;
    }
  }
  const CommandRun rows = cli("rows " + files + " UNKNOWN.OBJ_70004 --all");
  ASSERT_EQ(rows.exitCode, 0) << rows.err;
  EXPECT_EQ(rows.out, "GRADE\tLOSAL\tHISAL\n1\t700\t1200\n2\t1201\t1400\n3\t1401\t2000\n"
                      "4\t2001\t3000\n5\t3001\t9999\n");
}

// The rarer types, guessed from a table that holds several values of each
// (the sample's ALL_TYPES holds one or two) and read back as those types: an
// NVARCHAR2 of national text, a BINARY_DOUBLE with a NaN, a TIMESTAMP WITH
// TIME ZONE, both intervals, and CLOBs inline and out of row.
TEST(CliNoSystemRareTypes, GuessedAndReadAsTheirTypes) {
  using oragen::ColumnDef;
  using oragen::EncodeBinaryDouble;
  std::string pattern = (fs::temp_directory_path() / "kestrel-nosys-rare-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const auto column = [](const char* name, std::int32_t typeNo, std::int32_t length,
                         std::int32_t charsetId = 0, std::int32_t form = 0) {
    ColumnDef c{name, typeNo, length};
    c.charsetId = charsetId;
    c.charsetForm = form;
    return c;
  };
  namespace type = oragen::typecode;
  oragen::DatabaseDef db;
  db.users = {{"KIT", 90}};
  db.tablespaces = {{"DATA", 4, true}};
  db.datafiles = {{"data01.dbf", 4, "DATA"}};
  oragen::TableDef t{"KIT", "RARE", "DATA"};
  t.columns = {column("ID", type::kNumber, 22),
               column("NAME", type::kVarchar2, 40, oragen::kAl16Utf16, 2),
               column("RATIO", type::kBinaryDouble, 8),
               column("SEEN", type::kTimestampTz, 13),
               column("WAIT", type::kIntervalDs, 11),
               column("AGE", type::kIntervalYm, 5),
               column("NOTE", type::kClob, 4000, oragen::kAl32Utf8, 1)};
  const auto note = [](oragen::LobStorage storage, const char* text, std::uint64_t lobId) {
    return oragen::EncodeLobLocator({.storage = storage,
                                     .clob = true,
                                     .twoByteData = true,
                                     .lobId = lobId,
                                     .data = oragen::EncodeCharacters(text, oragen::kAl16Utf16)});
  };
  const auto endian = oragen::Endian::kLittle;
  t.rows = {
      {oragen::EncodeNumber("1"), oragen::EncodeCharacters("Åsa Ström", oragen::kAl16Utf16),
       EncodeBinaryDouble(0.1, endian), oragen::EncodeTimestampTz({2021, 7, 1, 4, 0, 0, 0}, 8 * 60),
       oragen::EncodeIntervalDayToSecond(3, 4, 5, 6, 500000000),
       oragen::EncodeIntervalYearToMonth(1, 6),
       note(oragen::LobStorage::kBasicFileInline, "first note, Grüße", 11)},
      {oragen::EncodeNumber("2"), oragen::EncodeCharacters("Zoë 42", oragen::kAl16Utf16),
       EncodeBinaryDouble(std::numeric_limits<double>::quiet_NaN(), endian),
       oragen::EncodeTimestampTz({1999, 10, 30, 4, 0, 0, 0}, -7 * 60),
       oragen::EncodeIntervalDayToSecond(-1, -2, -3, -4, 0),
       oragen::EncodeIntervalYearToMonth(0, -6),
       note(oragen::LobStorage::kDisabledInRow, "", 12)},
      {oragen::EncodeNumber("3"), oragen::EncodeCharacters("数据", oragen::kAl16Utf16),
       EncodeBinaryDouble(-2.25, endian), oragen::EncodeTimestampTz({2000, 1, 1, 0, 0, 0, 0}, 0),
       oragen::EncodeIntervalDayToSecond(0, 0, 0, 1, 0), oragen::EncodeIntervalYearToMonth(12, 0),
       note(oragen::LobStorage::kBasicFileInline, "third", 13)},
  };
  db.tables.push_back(t);
  const std::vector<std::string> paths = oragen::BuildDatabase(db).writeTo((dir / "db").string());
  const std::string files = "--no-system --user " + Quote(paths.at(1));
  const auto cli = [&dir](const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir / "stderr.txt");
  };

  const CommandRun objects = cli("objects " + files + " UNKNOWN");
  ASSERT_EQ(objects.exitCode, 0) << objects.err;
  EXPECT_EQ(objects.out,
            "OBJ_70000\t70000\tdata object 70000\t3 rows\tCOL1 NUMBER (3 of 3 values), "
            "COL2 NVARCHAR2 (3 of 3 values), COL3 BINARY_DOUBLE (3 of 3 values), "
            "COL4 TIMESTAMP WITH TIME ZONE (3 of 3 values), COL5 INTERVAL DAY TO SECOND (3 of 3 "
            "values), COL6 INTERVAL YEAR TO MONTH (3 of 3 values), COL7 CLOB (3 of 3 values)\n");

  const CommandRun rows = cli("rows " + files + " UNKNOWN.OBJ_70000 --all");
  EXPECT_EQ(rows.out,
            "COL1\tCOL2\tCOL3\tCOL4\tCOL5\tCOL6\tCOL7\n"
            "1\tÅsa Ström\t0.1\t2021-07-01 12:00:00.000000+08:00\t+3 04:05:06.500000\t+1-06\t"
            "first note, Grüße\n"
            "2\tZoë 42\tNAN\t1999-10-29 21:00:00.000000-07:00\t-1 02:03:04.000000\t-0-06\t"
            "<LOB out of row>\n"
            "3\t数据\t-2.25\t2000-01-01 00:00:00.000000+00:00\t+0 00:00:01.000000\t+12-00\tthird\n");
  // The one locator without its data is counted, as for any LOB without LOB$.
  EXPECT_NE(rows.err.find("1 LOBs out of row"), std::string::npos) << rows.err;

  // The table script states the guessed types with their precisions.
  const CommandRun script = cli("script " + files + " UNKNOWN.OBJ_70000");
  ASSERT_EQ(script.exitCode, 0) << script.err;
  for (const char* type : {"NVARCHAR2(", "BINARY_DOUBLE", "TIMESTAMP(6) WITH TIME ZONE",
                           "INTERVAL DAY(2) TO SECOND(6)", "INTERVAL YEAR(2) TO MONTH", "CLOB"}) {
    EXPECT_NE(script.out.find(type), std::string::npos) << type << "\n" << script.out;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrel::cli_test

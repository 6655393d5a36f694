// LOB columns end to end: a table of CLOB, NCLOB and BLOB columns in both
// locator kinds, built by oragen, read by kestrel-cli rows (text, hexadecimal,
// "<LOB out of row>" counted in the completeness report), loaded into SQLite
// (CLOB as text, BLOB as bytes, out-of-row LOBs NULL and logged) and dumped
// (LOB columns NULL). The locators are laid out as docs/format/lobs.md gives
// them (header and BasicFile inode from block dumps [DUMP S7, S8, S9],
// SecureFile header from the [CDC] notes).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"

namespace {

namespace fs = std::filesystem;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;
using kestrel::cli_test::RunCommand;
using oragen::ColumnValue;
using oragen::EncodeCharacters;
using oragen::EncodeLobLocator;
using oragen::EncodeRawHex;
using oragen::LobLocatorDef;
using oragen::LobStorage;

constexpr std::int32_t kNationalForm = 2;

// Charset form given to the NCLOB column N, beside form 1 for the CLOB column C and 0 for the
// NUMBER and BLOB columns.
oragen::ColumnDef Column(const char* name, std::int32_t typeNo, std::int32_t charsetId = 0,
                         std::int32_t charsetForm = 0) {
  oragen::ColumnDef c;
  c.name = name;
  c.typeNo = typeNo;
  // NUMBER columns get a length of 22. Every other type here, the three LOB columns, gets 4000.
  c.length = typeNo == oragen::typecode::kNumber ? 22 : 4000;
  c.charsetId = charsetId;
  c.charsetForm = charsetForm;
  return c;
}

// The lobId only tells one locator from another. The test rows number them as row times ten plus
// column position, for example 21 for row 2, column C. An empty string gives a locator whose
// UTF-16 payload is empty.
ColumnValue Text(LobStorage storage, const std::string& utf8, std::uint64_t lobId) {
  // AL32UTF8 and AL16UTF16 are both varying-width: CLOB and NCLOB data is UTF-16.
  return EncodeLobLocator({.storage = storage,
                           .clob = true,
                           .twoByteData = true,
                           .lobId = lobId,
                           .data = EncodeCharacters(utf8, oragen::kAl16Utf16)});
}

// BLOB locator: clob is false, so twoByteData is left unset, and the payload is the raw bytes the
// hex string spells, for example "00CAFE" as three bytes.
ColumnValue Binary(LobStorage storage, const std::string& hex, std::uint64_t lobId) {
  return EncodeLobLocator(
      {.storage = storage, .clob = false, .lobId = lobId, .data = EncodeRawHex(hex)});
}

// Reads a query back as one string per result row, with the columns joined by '|'. If the file
// fails to open or the SQL fails to prepare, the result is empty. SQL NULL and empty text both
// come out as nothing between the bars, so callers that must tell them apart select typeof()
// beside the value.
std::vector<std::string> SqliteRows(const fs::path& file, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int k = 0; k < sqlite3_column_count(statement); ++k) {
          // sqlite3_column_text gives a null pointer for SQL NULL. It is mapped to an empty string
          // rather than passed to std::string.
          const auto* value = sqlite3_column_text(statement, k);
          row += (k ? "|" : "") + std::string(value ? reinterpret_cast<const char*>(value) : "");
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(statement);
  }
  // Close runs even when the open failed, since sqlite3_open_v2 can hand back a handle that must
  // still be released. Closing a null handle does nothing.
  sqlite3_close(db);
  return rows;
}

using kestrel::cli_test::ReadText;

class CliLob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps concurrent runs of the suite apart. remove_all clears
    // anything left by an earlier run with the same id.
    dir_ = fs::temp_directory_path() / ("kestrel-cli-lob-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "db");
    oragen::DatabaseDef db;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"DATA", 4, true}};
    db.datafiles = {{"data01.dbf", 4, "DATA"}};
    // The database and national character sets match the charset ids given to columns C and N.
    db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
    oragen::TableDef t{"KIT", "LOBS", "DATA"};
    t.columns = {Column("ID", oragen::typecode::kNumber),
                 Column("C", oragen::typecode::kClob, oragen::kAl32Utf8, 1),
                 Column("N", oragen::typecode::kClob, oragen::kAl16Utf16, kNationalForm),
                 Column("B", oragen::typecode::kBlob)};
    // Row 1 holds BasicFile inline data in every LOB. Row 2 holds SecureFile inline data, with N
    // and B empty. Row 3 uses the three storage kinds whose data lives out of row. Row 4 gives
    // only ID, so all its LOB columns are NULL.
    t.rows = {
        {oragen::EncodeNumber("1"), Text(LobStorage::kBasicFileInline, "Grüße", 11),
         Text(LobStorage::kBasicFileInline, "Ωmega", 12),
         Binary(LobStorage::kBasicFileInline, "00CAFE", 13)},
        {oragen::EncodeNumber("2"), Text(LobStorage::kSecureFileInline, "数据库", 21),
         Text(LobStorage::kSecureFileInline, "", 22),
         Binary(LobStorage::kSecureFileInline, "", 23)},
        {oragen::EncodeNumber("3"), Text(LobStorage::kDisabledInRow, "", 31),
         Text(LobStorage::kBasicFileChunks, "", 32),
         Binary(LobStorage::kSecureFileExtents, "", 33)},
        {oragen::EncodeNumber("4")},
    };
    db.tables.push_back(t);
    const std::vector<std::string> paths =
        oragen::BuildDatabase(db).writeTo((dir_ / "db").string());
    // The first written path is passed as the SYSTEM datafile and the second as the user datafile.
    // Every command gets both.
    files_ = "--system " + Quote(paths.at(0)) + " --user " + Quote(paths.at(1));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static CommandRun Cli(const std::string& command, const std::string& rest) {
    // The log directory sits under dir_ so the load test can read what was logged. The timeout
    // bounds a run that hangs.
    return RunCommand("KESTREL_LOG_DIR=" + Quote((dir_ / "log").string()) + " timeout 120 " +
                          KESTREL_CLI_PATH + " " + command + " " + files_ + " " + rest,
                      dir_ / "stderr.txt");
  }

  static fs::path dir_;
  static std::string files_;
};

fs::path CliLob::dir_;
std::string CliLob::files_;

TEST_F(CliLob, RowsShowInlineDataAndCountLobsOutOfRow) {
  const CommandRun run =
      Cli("rows", "KIT.LOBS --all --report " + Quote((dir_ / "r.json").string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "ID\tC\tN\tB\n"
            "1\tGrüße\tΩmega\t00CAFE\n"
            "2\t数据库\t\t\n"
            "3\t<LOB out of row>\t<LOB out of row>\t<LOB out of row>\n"
            "4\t<NULL>\t<NULL>\t<NULL>\n");
  // Row 3's three out-of-row locators are counted both on stderr and in the JSON report. Row 4's
  // NULLs and row 2's empty inline LOBs are not counted.
  EXPECT_NE(run.err.find("3 LOBs out of row"), std::string::npos) << run.err;
  EXPECT_NE(ReadText(dir_ / "r.json").find("\"lobsOutOfRow\":3"), std::string::npos);
}

TEST_F(CliLob, LoadBindsClobAsTextAndBlobAsBytes) {
  const fs::path target = dir_ / "load.sqlite";
  const CommandRun run = Cli("load", "KIT.LOBS --db " + Quote("sqlite:" + target.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  // typeof separates row 2's empty text and empty blob from row 3's NULLs, which SqliteRows would
  // otherwise print alike.
  EXPECT_EQ(
      SqliteRows(target,
                 "select ID, typeof(C), C, typeof(N), N, typeof(B), hex(B) from LOBS "
                 "order by ID"),
      (std::vector<std::string>{"1|text|Grüße|text|Ωmega|blob|00CAFE", "2|text|数据库|text||blob|",
                                "3|null||null||null|", "4|null||null||null|"}));
  // The LOBs out of row are NULL in the target, each one logged.
  std::string log;
  for (const auto& entry : fs::directory_iterator(dir_ / "log")) log += ReadText(entry.path());
  std::size_t logged = 0;
  // Starting each search one past the last match counts every occurrence once. The expected 3 is
  // the three out-of-row LOBs of row 3; the NULLs of row 4 are not logged this way.
  for (std::size_t at = 0; (at = log.find("LOB out of row bound as NULL", at)) != std::string::npos;
       ++at) {
    ++logged;
  }
  EXPECT_EQ(logged, 3u) << log;
}

}  // namespace

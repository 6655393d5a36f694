// kestrel-cli rows on a table whose rows lie in several pieces: a migrated
// row, a row chained over three blocks with a LONG longer than a block, a
// chain that leads out of the segment, and a deleted row; in both ways of
// listing the table's blocks, and with --deleted. The pieces are laid out as
// docs/format/row-pieces.md gives them from the published dumps [DUMP S3, B1,
// B2, S4].
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "oragen/block_layout.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"

namespace kestrel::cli_test {
namespace {

namespace fs = std::filesystem;
using oragen::RowAddress;
using oragen::RowLayout;

std::string Letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

class CliRowPieces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-pieces-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oragen::DatabaseDef db;
    db.blockSize = 2048;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"PIECES", 4, false}};
    db.datafiles = {{"pieces01.dbf", 4, "PIECES"}};
    db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
    oragen::TableDef t{"KIT", "PIECES", "PIECES"};
    oragen::ColumnDef id{"ID"};
    oragen::ColumnDef name{"NAME", oragen::typecode::kVarchar2, 20};
    name.charsetId = oragen::kAl32Utf8;
    name.charsetForm = 1;
    oragen::ColumnDef text{"TEXT", oragen::typecode::kLong, 0};
    text.charsetId = oragen::kAl32Utf8;
    text.charsetForm = 1;
    t.columns = {id, name, text};
    t.placedRows = 6;
    t.placedBlocks = [](std::uint32_t fileNo, std::uint32_t first) {
      const auto at = [&](std::uint32_t block, std::uint16_t slot) {
        return RowAddress{oragen::layout::Rdba(fileNo, first + block), slot};
      };
      const auto number = [](int n) { return oragen::EncodeNumber(std::to_string(n)); };
      const auto chars = [](const std::string& s) {
        return oragen::EncodeCharacters(s, oragen::kAl32Utf8);
      };
      std::vector<RowLayout> chained =
          oragen::SplitRow({number(3), chars("chained"), chars(Letters(3000))}, 1500);
      oragen::LinkPieces(chained, {at(0, 2), at(1, 0), at(2, 1)});
      return std::vector<std::vector<RowLayout>>{
          {oragen::WholeRow({number(1), chars("whole")}), oragen::MigratedHead(at(2, 0)),
           chained[0], oragen::DeletedRow({number(4), chars("deleted")}),
           // Its next piece would lie far past the segment's blocks.
           oragen::ChainedPiece(true, false, at(40, 0), {number(5), chars("broken")}),
           // Its next address names row 3's middle piece, which goes on
           // with a column this head did not cut.
           oragen::ChainedPiece(true, false, at(1, 0), {number(6), chars("into a middle")}),
           // Its next address names a last piece of three columns: with the
           // head's two, more than the table has.
           oragen::ChainedPiece(true, false, at(1, 1), {number(7), chars("too many")})},
          {chained[1],
           oragen::ChainedPiece(false, true, {}, {number(8), chars("stray"), chars("tail")})},
          {oragen::MovedPiece(at(0, 1), {number(2), chars("migrated")}), chained[2]},
      };
    };
    db.tables = {t};
    const std::vector<std::string> paths = oragen::BuildDatabase(db).writeTo(dir_.string());
    files_ = "--system " + Quote(paths.at(0)) + " --user " + Quote(paths.at(1));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static CommandRun cli(const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }

  static fs::path dir_;
  static std::string files_;
};

fs::path CliRowPieces::dir_;
std::string CliRowPieces::files_;

TEST_F(CliRowPieces, EveryRowOnceInBothModes) {
  const std::string expected =
      "ID\tNAME\tTEXT\n1\twhole\t<NULL>\n2\tmigrated\t<NULL>\n3\tchained\t" + Letters(3000) +
      "\n5\tbroken\t<lost: row chain broken after the head at file 4 block 9 slot 4: file 4 "
      "block 49 slot 0: never formatted>\n"
      "6\tinto a middle\t<lost: row chain broken after the head at file 4 block 9 slot 5: file 4 "
      "block 10 slot 0: the piece there goes on with a column this row did not cut>\n"
      "7\ttoo many\t<lost: row chain broken after the head at file 4 block 9 slot 6: file 4 "
      "block 10 slot 1: the piece there has more columns than the row has left>\n";
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const CommandRun run = cli("rows " + files_ + mode + " KIT.PIECES --all");
    EXPECT_EQ(run.exitCode, 1) << "the broken row is a loss: " << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.err.find("lost: 3 partial rows, 3 values of them"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("6 rows"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("5 chained rows, 3 broken chains"), std::string::npos) << run.err;
  }
}

// The broken row in the unload: its CSV line has the lost value as an empty
// field (never a shorter text), and the stderr line, unload-report.txt and
// the JSON report all count it; the unload exits 1 after writing every row.
TEST_F(CliRowPieces, UnloadCountsThePartialRowInEveryReport) {
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const fs::path out = dir_ / (mode[0] ? "unload-scan" : "unload-headers");
    const CommandRun run = cli("unload " + files_ + mode + " KIT --dir " + Quote(out.string()) +
                               " --report " + Quote((out / "r.json").string()));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(ReadText(out / "KIT_PIECES.csv").find("5,broken,\r\n"), std::string::npos);
    const std::string partial = "3 partial rows (3 values lost)";
    EXPECT_NE(run.err.find("0 blocks lost, " + partial), std::string::npos)
        << run.err;
    EXPECT_NE(ReadText(out / "unload-report.txt").find("0 blocks lost\t" + partial),
              std::string::npos);
    const std::string json = ReadText(out / "r.json");
    EXPECT_NE(json.find("\"partialRows\":3,\"lostValues\":3"), std::string::npos) << json;
  }
}

// --whole-rows-only leaves the broken row out, and still counts it as lost.
TEST_F(CliRowPieces, WholeRowsOnlyLeavesThePartialRowOutCounted) {
  const CommandRun run = cli("rows " + files_ + " --whole-rows-only KIT.PIECES --all");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out.find("broken"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("3\tchained\t"), std::string::npos);
  EXPECT_NE(run.err.find("3 rows"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("3 partial rows, 3 values of them, 3 partial rows left out"),
            std::string::npos)
      << run.err;
}

TEST_F(CliRowPieces, DeletedRowsOnRequest) {
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const CommandRun run = cli("rows " + files_ + mode + " --deleted KIT.PIECES --all");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "ID\tNAME\tTEXT\n4\tdeleted\t<NULL>\n");
  }
}

}  // namespace
}  // namespace kestrel::cli_test

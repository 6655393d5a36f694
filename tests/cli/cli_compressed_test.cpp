// kestrel-cli rows on a table with compressed blocks next to a plain one: rows
// expanded through each block's symbol table (single and multi-column tokens,
// literals, NULLs), a block whose tokens refer to each other in a cycle
// skipped and counted, in both ways of listing the table's blocks. The blocks
// are laid out as docs/format/compression.md gives them from [DUMP S14], its
// item grammar marked [INF] there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/command_runner.h"
#include "oragen/compressed_blocks.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"

namespace kestrel::cli_test {
namespace {

namespace fs = std::filesystem;
using oragen::Literal;
using oragen::NullItem;
using oragen::Token;

class CliCompressed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-compressed-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oragen::DatabaseDef db;
    db.blockSize = 4096;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"PACKED", 4, false}};
    db.datafiles = {{"packed01.dbf", 4, "PACKED"}};
    db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
    oragen::TableDef t{"KIT", "SALES", "PACKED"};
    oragen::ColumnDef id{"ID"};
    oragen::ColumnDef region{"REGION", oragen::typecode::kVarchar2, 20};
    region.charsetId = oragen::kAl32Utf8;
    region.charsetForm = 1;
    oragen::ColumnDef note = region;
    note.name = "NOTE";
    t.columns = {id, region, note};
    const auto number = [](int n) { return oragen::EncodeNumber(std::to_string(n)); };
    const auto chars = [](const std::string& s) {
      return oragen::EncodeCharacters(s, oragen::kAl32Utf8);
    };
    t.placedBlocks = [number, chars](std::uint32_t, std::uint32_t) {
      return std::vector<std::vector<oragen::RowLayout>>{
          {oragen::WholeRow({number(1), chars("plain")})}};
    };
    oragen::CompressedBlockLayout packed;
    packed.tokens = {{3, {Literal(chars("north"))}},
                     {2, {Token(0), Literal(chars("same note"))}}};
    packed.rows = {{oragen::rowflag::kWholeRow, {Literal(number(2)), Token(1)}},
                   {oragen::rowflag::kWholeRow, {Literal(number(3)), Token(1)}},
                   {oragen::rowflag::kWholeRow, {Literal(number(4)), Token(0), NullItem()}},
                   {oragen::rowflag::kWholeRow, {NullItem(), Literal(chars("south"))}}};
    oragen::CompressedBlockLayout cycle = packed;
    cycle.tokens = {{1, {Token(1)}}, {1, {Token(0)}}};
    t.compressedBlocks = {packed, cycle};
    t.placedRows = 5;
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

fs::path CliCompressed::dir_;
std::string CliCompressed::files_;

TEST_F(CliCompressed, RowsExpandedAndTheUnreadableBlockCounted) {
  const std::string expected =
      "ID\tREGION\tNOTE\n1\tplain\t<NULL>\n2\tnorth\tsame note\n3\tnorth\tsame note\n"
      "4\tnorth\t<NULL>\n<NULL>\tsouth\t<NULL>\n";
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const CommandRun run = cli("rows " + files_ + mode + " KIT.SALES --all");
    EXPECT_EQ(run.out, expected) << run.err;
    EXPECT_NE(run.err.find("5 rows"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 unreadable symbol table"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace kestrel::cli_test

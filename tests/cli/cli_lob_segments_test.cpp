// LOB values stored out of row, read from their LOB segments: the shapes
// database's DOCS table and its partitioned ARCHIVE (BasicFile CLOBs with chunk addresses in the
// locator or through the LOB index alone, a SecureFile BLOB through its extent list; values of one,
// several and many chunks, empty and NULL values) read whole by rows in both ways of listing
// blocks, unloaded and loaded; and a copy with damaged LOB blocks, whose values are cut at the
// damage, marked and counted. Segments, LOB index entries and LOB$ rows are laid out by the builder
// as docs/format/lobs.md gives them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "command_runner.h"
#include "common/hex_text.h"
#include "oragen/database_builder.h"
#include "oragen/file_surgery.h"
#include "oragen/shapes_database.h"
#include "sqlite_rows.h"

namespace kestrel::cli_test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBlockSize = 8192;
constexpr const char* kCutMarker = "<LOB cut: a chunk cannot be read>";

// The first chars characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < chars && at < text.size(); ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

// DOCS as rows prints it: NULL as "<NULL>", a BLOB in hexadecimal.
std::string ExpectedRows(bool nullMarker) {
  const std::string null = nullMarker ? "<NULL>" : "";
  std::string text;
  for (int id = 1; id <= 5; ++id) {
    text += std::to_string(id);
    for (int column : {1, 2}) text += "\t" + oragen::DocsText(id, column).value_or(null);
    const auto picture = oragen::DocsPicture(id);
    text += "\t" + (picture ? HexText(*picture) : null) + "\n";
  }
  return text;
}

// DOCS in an SQLite file, its BLOB column in hexadecimal.
std::string SqliteDocs(const fs::path& file) {
  return SqliteQueryText(
      file,
      "select ID, coalesce(BODY, '<NULL>'), coalesce(NOTES, '<NULL>'),"
      " case when PICTURE is null then '<NULL>' else hex(PICTURE) end from DOCS order by rowid");
}

class CliLobSegments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-lob-segments-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* copy : {"whole", "damaged"}) {
      fs::create_directories(dir_ / copy);
      built_ = std::make_unique<oragen::BuiltDatabase>(
          oragen::BuildDatabase(oragen::ShapesDatabase(kBlockSize)));
      paths_ = built_->writeTo((dir_ / copy).string());
    }
    // Big-endian files of 4 KiB blocks: other block capacities, other
    // byte order for the block fields, the same values.
    oragen::DatabaseDef big = oragen::ShapesDatabase(4096);
    big.bigEndian = true;
    fs::create_directories(dir_ / "big");
    oragen::BuildDatabase(big).writeTo((dir_ / "big").string());
  }
  static void TearDownTestSuite() {
    built_.reset();
    fs::remove_all(dir_);
  }

  static std::string files(const char* copy) {
    const fs::path d = dir_ / copy;
    return "--system " + Quote((d / "system01.dbf").string()) + " --user " +
           Quote((d / "shapes01.dbf").string()) + " --user " + Quote((d / "shapes02.dbf").string()) +
           " --user " + Quote((d / "shapes_big.dbf").string());
  }
  static std::string damagedPath() { return (dir_ / "damaged" / "shapes02.dbf").string(); }
  static const oragen::BuiltLob& lob(const std::string& column) {
    for (const oragen::BuiltLob& lob : built_->table("SHAPES", "DOCS").lobs) {
      if (lob.column == column) return lob;
    }
    throw std::out_of_range(column);
  }

  static CommandRun cli(const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }

  static fs::path dir_;
  static std::unique_ptr<oragen::BuiltDatabase> built_;
  static std::vector<std::string> paths_;
};

fs::path CliLobSegments::dir_;
std::unique_ptr<oragen::BuiltDatabase> CliLobSegments::built_;
std::vector<std::string> CliLobSegments::paths_;

// ARCHIVE's rows of the given ids: BODY holds the texts of DOCS's NOTES.
std::string ExpectedArchive(const std::vector<int>& ids) {
  std::string text = "ID\tBODY\tPICTURE\n";
  for (int id : ids) {
    const auto picture = oragen::DocsPicture(id);
    text += std::to_string(id) + "\t" + oragen::DocsText(id, 2).value_or("<NULL>") + "\t" +
            (picture ? HexText(*picture) : "<NULL>") + "\n";
  }
  return text;
}

// DOCS, and ARCHIVE whose LOB columns have a LOB fragment per partition
// (LOBFRAG$, the index partitions' segments in INDPART$), whole and a
// partition at a time.
TEST_F(CliLobSegments, RowsGiveEveryValueWholeInBothModes) {
  struct Case {
    const char* target;
    std::string rows;
  };
  const Case cases[] = {
      {"SHAPES.DOCS", "ID\tBODY\tNOTES\tPICTURE\n" + ExpectedRows(true)},
      {"SHAPES.ARCHIVE", ExpectedArchive(oragen::ArchiveIds())},
      {"SHAPES.ARCHIVE:RECENT", ExpectedArchive({5, 1})},
  };
  for (const char* copy : {"whole", "big"}) {
    for (const char* mode : {"", " --full-scan"}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + copy +
                     (mode[0] ? " full scan" : " segment headers"));
        const CommandRun run = cli("rows " + files(copy) + mode + " " + c.target + " --all");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.rows);
        EXPECT_NE(run.err.find("lost: none"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("LOBs"), std::string::npos) << run.err;
      }
    }
  }
}

// ARCHIVE made composite: OLD split into two subpartitions whose LOB
// fragments hang under a LOBCOMPPART$ row (their index subpartitions in
// INDSUBPART$), RECENT a plain partition. Every value comes back whole, from
// the table, a composite partition and one subpartition.
TEST_F(CliLobSegments, SubpartitionsReadTheirOwnLobFragments) {
  oragen::DatabaseDef db = oragen::ShapesDatabase(kBlockSize);
  oragen::TableDef* archive = nullptr;
  for (oragen::TableDef& table : db.tables) {
    if (table.name == "ARCHIVE") archive = &table;
  }
  ASSERT_NE(archive, nullptr);
  oragen::PartitionDef& old = archive->partitions.at(0);
  ASSERT_EQ(old.name, "OLD");
  ASSERT_EQ(old.rows.size(), 2u);  // ids 2 and 4
  oragen::PartitionDef first{"S1", "SHAPES_A", {old.rows[0]}};
  oragen::PartitionDef second{"S2", "SHAPES_B", {old.rows[1]}};
  old.rows.clear();
  old.subpartitions = {first, second};
  const fs::path dir = dir_ / "composite";
  fs::create_directories(dir);
  oragen::BuildDatabase(db).writeTo(dir.string());
  const std::string files = "--system " + Quote((dir / "system01.dbf").string()) + " --user " +
                            Quote((dir / "shapes01.dbf").string()) + " --user " +
                            Quote((dir / "shapes02.dbf").string()) + " --user " +
                            Quote((dir / "shapes_big.dbf").string());
  struct Case {
    const char* target;
    std::vector<int> ids;
  };
  const Case cases[] = {{"SHAPES.ARCHIVE", {2, 4, 5, 1}},
                        {"SHAPES.ARCHIVE:OLD", {2, 4}},
                        {"SHAPES.ARCHIVE:OLD.S2", {4}}};
  for (const char* mode : {"", " --full-scan"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.target) + (mode[0] ? " full scan" : " segment headers"));
      const CommandRun run = cli("rows " + files + mode + " " + c.target + " --all");
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, ExpectedArchive(c.ids));
      EXPECT_NE(run.err.find("lost: none"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("LOBs"), std::string::npos) << run.err;
    }
  }
}

TEST_F(CliLobSegments, UnloadAndLoadTakeTheWholeValues) {
  const fs::path out = dir_ / "exports";
  fs::create_directories(out);
  const CommandRun unload =
      cli("unload " + files("whole") + " SHAPES --format tsv --dir " + Quote(out.string()));
  ASSERT_EQ(unload.exitCode, 0) << unload.err;
  EXPECT_EQ(ReadText(out / "SHAPES_DOCS.tsv"), "ID\tBODY\tNOTES\tPICTURE\n" + ExpectedRows(false));
  // SQL*Loader takes fields as long as the longest value.
  const std::string control = ReadText(out / "SHAPES_DOCS.ctl");
  EXPECT_NE(control.find("\"BODY\" CHAR(" + std::to_string(oragen::DocsText(5, 1)->size()) + ")"),
            std::string::npos)
      << control;
  EXPECT_NE(
      control.find("\"PICTURE\" CHAR(" + std::to_string(2 * oragen::DocsPicture(5)->size()) + ")"),
      std::string::npos)
      << control;

  const fs::path target = out / "docs.sqlite";
  const CommandRun load =
      cli("load " + files("whole") + " SHAPES.DOCS --db sqlite:" + Quote(target.string()));
  ASSERT_EQ(load.exitCode, 0) << load.err;
  EXPECT_EQ(SqliteDocs(target), ExpectedRows(true));
}

// A bad checksum on the sixth block of NOTES of row 4 (a BasicFile value of
// 15 blocks reached through the LOB index) and a wrong block type on the
// third block of PICTURE of row 5 (SecureFile, 9 blocks): each value stops
// after the blocks before the damage, with the marker, and both are counted.
TEST_F(CliLobSegments, ADamagedBlockCutsItsValueThereMarkedAndCounted) {
  const oragen::BuiltLob& notes = lob("NOTES");
  const oragen::BuiltLob& picture = lob("PICTURE");
  // NOTES: row 2 takes the first block, row 4 the next 15. PICTURE: row 2
  // takes 3 blocks, row 5 the next 9.
  oragen::BreakFileBlockChecksum(damagedPath(), kBlockSize, notes.firstDataBlock + 1 + 5);
  const std::uint64_t typeAt = std::uint64_t{picture.firstDataBlock + 3 + 2} * kBlockSize;
  const std::uint8_t chunkType[] = {0x28};  // a BasicFile chunk block's type, not SecureFile's
  oragen::SetFileBytes(damagedPath(), typeAt, chunkType);
  oragen::FixFileBlockChecksum(damagedPath(), kBlockSize, picture.firstDataBlock + 3 + 2);

  const std::size_t notesChars = 5 * (kBlockSize - 60) / 2;  // UTF-16: 2 bytes a character
  const std::size_t pictureBytes = 2 * (kBlockSize - 132);
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const CommandRun run = cli("rows " + files("damaged") + mode + " SHAPES.DOCS --all --report " +
                               Quote((dir_ / "r.json").string()));
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
      lines.push_back(run.out.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 6u) << run.err;
    EXPECT_EQ(lines[4], "4\t<NULL>\t" + FirstCharacters(*oragen::DocsText(4, 2), notesChars) +
                            kCutMarker + "\t<NULL>");
    const oragen::ValueBytes whole = *oragen::DocsPicture(5);
    const oragen::ValueBytes kept(whole.begin(), whole.begin() + pictureBytes);
    EXPECT_EQ(lines[5], "5\t" + *oragen::DocsText(5, 1) + "\t" + *oragen::DocsText(5, 2) + "\t" +
                            HexText(kept) + kCutMarker);
    EXPECT_NE(run.err.find("2 LOBs cut short"), std::string::npos) << run.err;
    EXPECT_EQ(run.exitCode, 1) << "a cut value is a loss of the read";
    EXPECT_NE(ReadText(dir_ / "r.json").find("\"lobsCut\":2"), std::string::npos);
    // The other values are whole.
    EXPECT_EQ(lines[2].substr(0, 2), "2\t");
    EXPECT_EQ(lines[2].find(kCutMarker), std::string::npos);
  }

  // A load binds a cut value as far as it was read, without the marker, and
  // ends with the loss told.
  const fs::path target = dir_ / "damaged.sqlite";
  const CommandRun load =
      cli("load " + files("damaged") + " SHAPES.DOCS --db sqlite:" + Quote(target.string()));
  ASSERT_EQ(load.exitCode, 1) << load.err;
  const std::string loaded = SqliteDocs(target);
  EXPECT_NE(loaded.find("\n4\t<NULL>\t" + FirstCharacters(*oragen::DocsText(4, 2), notesChars) +
                        "\t<NULL>\n"),
            std::string::npos);
  const oragen::ValueBytes whole = *oragen::DocsPicture(5);
  EXPECT_NE(
      loaded.find("\t" + HexText(oragen::ValueBytes(whole.begin(), whole.begin() + pictureBytes)) +
                  "\n"),
      std::string::npos);
  EXPECT_EQ(loaded.find(kCutMarker), std::string::npos);
}

}  // namespace
}  // namespace kestrel::cli_test

// The search for groups of table blocks on damaged blocks: every byte of the
// sample's ALL_TYPES block and of COUNTRIES_IOT's leaf block from the ITL
// count on, set to 00 and to FF in turn, must leave the search whole (no read
// outside the block, no column count past a table's limit) and every other
// group exactly as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/guessed_dictionary.h"
#include "engine/guessed_groups.h"
#include "engine/open_database.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_database.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBlockSize = 8192;
constexpr std::int32_t kAllTypes = 70005;  // the sample's HR.ALL_TYPES
constexpr std::int32_t kCountriesIot = 70011;  // HR.COUNTRIES_IOT, in one leaf block
constexpr std::int32_t kBigRows = 70006;   // 50 blocks: left out to keep the loop quick

std::string Summary(const std::vector<GuessedGroup>& groups, std::int32_t leftOut) {
  std::string text;
  for (const GuessedGroup& group : groups) {
    if (group.dataObjectNo == leftOut) continue;
    text += std::to_string(group.dataObjectNo) + "/" + std::to_string(group.tableIndex) + " " +
            std::to_string(group.rows) + " rows: " + GuessedColumnsText(group) + "\n";
  }
  return text;
}

TEST(GuessedGroups, DamageInsideABlockStaysInsideItsGroup) {
  std::string pattern = (fs::temp_directory_path() / "kestrel-guessed-groups-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::vector<std::string> paths = oragen::WriteSampleDatabase(dir.string()).paths;

  LoadedDatabase db;
  OpenRequest request;
  request.userPaths = {paths.at(1), paths.at(2)};
  request.withoutSystemFile = true;
  const EventLog log((dir / "log").string());
  ASSERT_TRUE(OpenDatabaseFiles(db, request, log, OpenEvents{}).ok());
  GuessSettings settings;
  settings.named = {kBigRows};
  const std::string before = Summary(FindGuessedGroups(db.files, settings), 0);
  ASSERT_NE(before.find(std::to_string(kCountriesIot) + "/0 12 rows"), std::string::npos) << before;

  struct Target {
    std::int32_t dataObject;
    std::uint8_t dataKind;  // 1 table, 2 index
  };
  for (const Target target : {Target{kAllTypes, 1}, Target{kCountriesIot, 2}}) {
    SCOPED_TRACE(target.dataObject);
    const std::string others = Summary(FindGuessedGroups(db.files, settings), target.dataObject);
    // The object's one block, in users01.dbf (the first file of the set).
    const Trddatafile& file = db.files.dataFiles.at(0);
    std::int64_t blockNo = -1;
    for (std::size_t h = 0; h < file.blockMap.size(); ++h) {
      const Trdblockinfo& entry = file.blockMap[h];
      const auto dataObject = ByteView(entry.dataObj, db.files.order()).u32(0);
      if (entry.blockType == 6 && entry.dataKind == target.dataKind &&
          dataObject == static_cast<std::uint32_t>(target.dataObject)) {
        blockNo = static_cast<std::int64_t>(h);
      }
    }
    ASSERT_GE(blockNo, 0);
    const std::string& path = paths.at(1);
    const std::uint64_t start = static_cast<std::uint64_t>(blockNo) * kBlockSize;
    // From the ITL count on: the block header itself decides whether the block
    // is taken at all, which the block map has already settled.
    for (std::uint64_t offset = 36; offset < kBlockSize; ++offset) {
      const std::vector<std::uint8_t> kept = oragen::ReadFileBytes(path, start + offset, 1);
      for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
        const std::uint8_t bytes[] = {value};
        oragen::SetFileBytes(path, start + offset, bytes);
        const std::vector<GuessedGroup> groups = FindGuessedGroups(db.files, settings);
        for (const GuessedGroup& group : groups) {
          ASSERT_LE(group.columns.size(), 1000u) << "offset " << offset;
        }
        ASSERT_EQ(Summary(groups, target.dataObject), others) << "offset " << offset;
      }
      oragen::SetFileBytes(path, start + offset, kept);
    }
  }
  EXPECT_EQ(Summary(FindGuessedGroups(db.files, settings), 0), before);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrel

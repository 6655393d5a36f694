// Builder-made sets damaged with fixed seeds (flipped bytes, hostile counts,
// next-map RDBAs and bitmap starts, cut files), then every datafile step run over
// every block: no crash, no hang, no read outside a buffer, results in bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"
#include "datafile_fixture.h"
#include "oragen/block_layout.h"
#include "oragen/checksum.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_sets.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;

struct Config {
  std::uint32_t blockSize;
  bool bigEndian;
  bool systemAssm;
};

// A field worth attacking: file index and byte offset in the file. Fields of
// block 0 are single bytes, all others 4-byte integers.
struct Field {
  std::size_t file;
  std::uint64_t offset;
};

class DamagedInput {
 public:
  DamagedInput(const Config& config, const TempDir& dir) : config_(config), dir_(dir) {
    oragen::SmallSet small =
        oragen::MakeSmallSet(config.blockSize, config.bigEndian, config.systemAssm);
    // A chained extent map at the end of users02.dbf: 6 extents, 2 a block.
    small.files.file(2).image().putSegmentHeader(
        {.blockNo = 60,
         .dataObject = 70009,
         .extents = {{5, 8, 8}, {5, 16, 8}, {5, 24, 8}, {5, 32, 8}, {5, 40, 8}, {5, 48, 8}},
         .continuationBlocks = {61, 62},
         .extentsPerBlock = 2});
    pristine_ = small.files.writeTo(dir.file("pristine"));
    for (std::size_t i = 0; i < pristine_.size(); ++i) {
      names_.push_back(small.files.fileName(i));
      const oragen::DatafileImage& image = small.files.file(i).image();
      fields_.push_back({i, 1});                      // block-size code
      fields_.push_back({i, 4});                      // byte-order marker
      fields_.push_back({i, config.blockSize + 4u});  // block 1's RDBA
      for (std::uint32_t n = 2; n < image.design().blockCount; ++n) {
        const std::vector<std::uint8_t> block = image.block(n);
        const std::uint64_t start = std::uint64_t{n} * config.blockSize;
        const std::uint8_t type = block[0];
        if (type == 16 || type == 35 || type == 17) {
          for (const std::size_t base : {92u, 264u}) {  // either file's offsets
            fields_.push_back({i, start + base});       // extent count
            fields_.push_back({i, start + base + 4});   // next-map RDBA
            fields_.push_back({i, start + base + 8});   // data object
            fields_.push_back({i, start + base + 20});  // first extent's length
          }
        }
        if (type == 30) fields_.push_back({i, start + 24});  // bitmap start
      }
    }
  }

  // Copies the pristine files, damages them with the seed and runs the reader.
  void runRound(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::string> paths;
    std::filesystem::create_directories(dir_.file("round"));
    for (std::size_t i = 0; i < pristine_.size(); ++i) {
      paths.push_back(dir_.file("round/" + names_[i]));
      std::filesystem::copy_file(pristine_[i], paths.back(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    const int damages = 1 + static_cast<int>(random() % 8);
    for (int d = 0; d < damages; ++d) damage(random, paths);
    read(paths, random() % 2 == 0);
  }

 private:
  void damage(std::mt19937& random, const std::vector<std::string>& paths) {
    const unsigned kind = random() % 100;
    if (kind < 35) {  // flip a random byte anywhere
      const std::string& path = paths[random() % paths.size()];
      const std::uint64_t size = oragen::FileSize(path);
      if (size == 0) return;
      oragen::FlipFileByte(path, random() % size, static_cast<std::uint8_t>(1 + random() % 255));
      return;
    }
    if (kind < 90) {  // a hostile value in a field the reader follows
      const Field& field = fields_[random() % fields_.size()];
      const std::string& path = paths[field.file];
      if (field.offset + 4 > oragen::FileSize(path)) return;
      std::uint32_t value = static_cast<std::uint32_t>(random());
      switch (random() % 4) {
        case 0:
          value = oragen::layout::Rdba(random() % 8, random() % 80);
          break;  // near blocks
        case 1:
          value = 0xFFFFFFFF;
          break;
        case 2:
          value = random() % 2000;
          break;
        default:
          break;
      }
      if (field.offset < config_.blockSize) {  // block 0: a single byte
        oragen::SetFileBytes(path, field.offset,
                             std::vector<std::uint8_t>{static_cast<std::uint8_t>(value)});
      } else {
        oragen::SetFileU32(path, field.offset, value,
                           config_.bigEndian ? oragen::Endian::kBig : oragen::Endian::kLittle);
      }
      // Usually keep the block checksum-valid, so the damage is believed.
      if (random() % 4 != 0) {
        const auto blockNo = static_cast<std::uint32_t>(field.offset / config_.blockSize);
        if ((blockNo + 1ull) * config_.blockSize <= oragen::FileSize(path)) {
          oragen::FixFileBlockChecksum(path, config_.blockSize, blockNo);
        }
      }
      return;
    }
    // Cut a file at a random length.
    const std::string& path = paths[random() % paths.size()];
    const std::uint64_t size = oragen::FileSize(path);
    oragen::TruncateFile(path, size == 0 ? 0 : random() % size);
  }

  static void read(const std::vector<std::string>& paths, bool userFilesAssm) {
    DatafileSet set;
    if (OpenSystemFile(set, paths[0]).outcome != OpenOutcome::kOk) return;
    // A damaged block 0 or a cut file may be refused, with a reason; the
    // files opened before it are read all the same.
    const OpenResult users = OpenUserFiles(set, {paths.begin() + 1, paths.end()});
    if (users.outcome != OpenOutcome::kOk) {
      EXPECT_NE(std::find(paths.begin() + 1, paths.end(), users.failedPath), paths.end());
      EXPECT_FALSE(users.detail.empty());
    }

    std::int64_t totalBlocks = 0;
    for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
      (void)ScanBlockMap(set, i, i == 0, {true}, {});
      ASSERT_EQ(static_cast<std::int64_t>(set.dataFiles[i].blockMap.size()),
                set.dataFiles[i].blockCount);
      totalBlocks += set.dataFiles[i].blockCount;
    }
    (void)ProbeFileHeaders(set);
    for (const Trddatafile& file : set.dataFiles) {
      ASSERT_GE(file.fileNo, 0);
      ASSERT_LT(file.fileNo, 1024);
    }
    for (std::size_t i = 1; i < set.dataFiles.size(); ++i) {
      set.dataFiles[i].assm = userFilesAssm ? 1 : 0;
    }
    if (const auto bootstrap = FindBootstrapSegmentHeader(set)) {
      EXPECT_GE(*bootstrap, 1);
      EXPECT_LT(*bootstrap, set.dataFiles[0].blockCount);
    }
    // Every map block visited at most once, each holding at most blockSize/8 entries.
    const std::size_t maxLines =
        static_cast<std::size_t>(totalBlocks + 1) * static_cast<std::size_t>(set.blockSize / 8);
    for (const Trddatafile& file : set.dataFiles) {
      for (std::int64_t n = 0; n <= file.blockCount; ++n) {
        std::vector<std::string> lines;
        DatafileNotes notes;
        const std::int32_t result = ReadSegmentExtents(set, file.fileNo, n, lines, &notes);
        ASSERT_TRUE(result == 0 || result == 1);
        ASSERT_LE(lines.size(), maxLines);
        ASSERT_LE(notes.size(), static_cast<std::size_t>(totalBlocks + 1));
      }
    }
    // Two files left with one number by the damage: the later is refused.
    const std::size_t before = set.dataFiles.size();
    const OpenResult numbers = RefuseSharedFileNumbers(set);
    EXPECT_EQ(numbers.outcome == OpenOutcome::kOk, set.dataFiles.size() == before);
  }

  Config config_;
  const TempDir& dir_;
  std::vector<std::string> pristine_;
  std::vector<std::string> names_;
  std::vector<Field> fields_;
};

TEST(DamagedInput, RandomDamageNeverCrashesOrHangs) {
  const Config configs[] = {
      {2048, false, false}, {4096, true, true}, {8192, false, true}, {16384, true, false}};
  for (std::size_t c = 0; c < std::size(configs); ++c) {
    TempDir dir;
    DamagedInput input(configs[c], dir);
    for (std::uint32_t round = 0; round < 60; ++round) {
      const std::uint32_t seed = 7919 * static_cast<std::uint32_t>(c + 1) + round;
      SCOPED_TRACE("config " + std::to_string(c) + " seed " + std::to_string(seed));
      input.runRound(seed);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(DamagedInput, SystemFileCutAtEveryLengthOfItsFirstBlocks) {
  TempDir dir;
  oragen::DatafileImage image({2048, true, 1, 8, true});
  image.putSegmentHeader({.blockNo = 3, .dataObject = 2, .extents = {{1, 4, 4}}});
  image.putFirstLevelBitmap(2, 2);
  const std::string path = dir.file("system01.dbf");
  for (std::uint64_t size = 0; size <= 5 * 2048; size += 97) {
    SCOPED_TRACE(size);
    image.setFileSize(size);
    image.writeTo(path);
    DatafileSet set;
    if (OpenSystemFile(set, path).outcome != OpenOutcome::kOk) continue;
    (void)ScanBlockMap(set, 0, true, {true}, {});
    (void)ProbeFileHeaders(set);
    const auto bootstrap = FindBootstrapSegmentHeader(set);
    EXPECT_EQ(bootstrap.has_value(), size >= 4 * 2048 && set.blockSize == 2048);
    std::vector<std::string> lines;
    ReadSegmentExtents(set, 1, 3, lines);
    EXPECT_LE(lines.size(), 1u);
  }
}

}  // namespace
}  // namespace kestrel

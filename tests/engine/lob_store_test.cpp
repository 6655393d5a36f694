// What the LOB store makes of locators it cannot follow into a segment.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/lob_store.h"
#include "kestrel/logger.h"

namespace kestrel {
namespace {

class KeptLines : public Logger {
 public:
  void log(std::string_view line) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines.emplace_back(line);
  }
  std::vector<std::string> lines;

 private:
  std::mutex mutex_;
};

// A SecureFile value whose locator names no extents keeps them in its LOB
// index, whose entries are not read: the value is lost (cut, counted), with
// a log line saying why, never shown as a value merely kept out of row.
TEST(SegmentLobStore, SecureFileValueKeptThroughItsIndexIsLostAndSaid) {
  // The 20-byte locator of a value stored out of row (storage flags 0x08:
  // no storage in row), a BLOB, LOB id 00 00 00 01 00 00 00 00 76 8f.
  const std::vector<std::uint8_t> locator = {0x00, 0x54, 0x00, 0x01, 0x01, 0x08, 0x00,
                                             0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                             0x00, 0x00, 0x00, 0x00, 0x76, 0x8f};
  TableToRead table;
  table.name = "KIT.FILES";
  TableLob lob;
  lob.intColNo = 2;
  lob.secureFile = true;
  table.lobs = {lob};
  auto lines = std::make_shared<KeptLines>();
  const EventLog log(lines);
  const DatafileSet files;
  const SegmentLobStore store(files, table, log);

  std::vector<std::uint8_t> data;
  EXPECT_EQ(store.fetch(2, locator, data), LobFetch::kCut);
  EXPECT_TRUE(data.empty());
  ASSERT_EQ(lines->lines.size(), 1u);
  EXPECT_EQ(lines->lines[0],
            "KIT.FILES: a SecureFile LOB of column 2 keeps its extents in its LOB index, which is "
            "not read");
  // A column the table has no segment for is left to the caller.
  EXPECT_EQ(store.fetch(3, locator, data), LobFetch::kNotMapped);
}

}  // namespace
}  // namespace kestrel

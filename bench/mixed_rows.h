// Rows of the benchmarks' large table BENCH.T: eight columns of mixed types,
// encoded once into pools so that building ten million rows stays quick.
// ID NUMBER, NAME VARCHAR2 (AL32UTF8), CREATED DATE, AMOUNT NUMBER(12,2),
// UPDATED TIMESTAMP, RATIO BINARY_DOUBLE, CODE CHAR(8) (WE8MSWIN1252), TAG RAW(4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oragen/database_model.h"
#include "oragen/values.h"

namespace bench {

struct MixedColumn {
  const char* name;
  std::int32_t typeNo;
  std::int32_t charsetId;
  std::int32_t length;
};

inline const std::vector<MixedColumn>& MixedColumns() {
  static const std::vector<MixedColumn> columns = {
      {"ID", 2, 0, 22},       {"NAME", 1, 873, 120},  {"CREATED", 12, 0, 7},
      {"AMOUNT", 2, 0, 22},   {"UPDATED", 180, 0, 11}, {"RATIO", 101, 0, 8},
      {"CODE", 96, 178, 8},   {"TAG", 23, 0, 4}};
  return columns;
}

// About 105 bytes a row as stored, so 75 rows fill an 8 KiB block.
inline constexpr std::uint64_t kMixedRowsPerBlock = 75;

class MixedRows {
 public:
  static constexpr std::size_t kPoolSize = 4096;

  MixedRows() {
    const char* words[] = {"Zhang Wei", "María José", "Ólafur", "Nguyễn Văn An", "O'Brien",
                           "Søren Kierkegaard", "李娜", "Jean-Luc Picard"};
    for (std::size_t i = 0; i < kPoolSize; ++i) {
      const std::string name = std::string(words[i % 8]) + ", customer no. " +
                               std::to_string(i * 7919 % 100000) + " of region " +
                               std::to_string(i % 97);
      names_.push_back(oragen::EncodeCharacters(name, 873));
      const oragen::DateTime time{1990 + static_cast<int>(i % 35), 1 + static_cast<int>(i % 12),
                                  1 + static_cast<int>(i % 28), static_cast<int>(i % 24),
                                  static_cast<int>(i * 7 % 60), static_cast<int>(i * 13 % 60),
                                  static_cast<std::uint32_t>(i * 123457 % 1000000000)};
      dates_.push_back(oragen::EncodeDate(time));
      stamps_.push_back(oragen::EncodeTimestamp(time, true));
      amounts_.push_back(oragen::EncodeNumber(std::to_string(i * 37 % 1000000) + "." +
                                              std::to_string(10 + i % 90)));
      ratios_.push_back(
          oragen::EncodeBinaryDouble(static_cast<double>(i) / 7.0, oragen::Endian::kLittle));
      codes_.push_back(oragen::EncodeCharacters("C" + std::to_string(1000000 + i).substr(1), 178));
      tags_.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0xAB, 0});
    }
  }

  oragen::RowValues row(std::uint64_t n) const {
    const std::size_t k = static_cast<std::size_t>((n * 2654435761u) % kPoolSize);
    return {oragen::EncodeNumber(std::to_string(n + 1)), names_[k], dates_[k], amounts_[k],
            stamps_[k], ratios_[k], codes_[k], tags_[k]};
  }

 private:
  std::vector<oragen::ValueBytes> names_, dates_, amounts_, stamps_, ratios_, codes_, tags_;
};

}  // namespace bench

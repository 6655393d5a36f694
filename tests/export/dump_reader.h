// A reader of the export dump layout for the tests: takes a whole dump apart
// (header, table section, row records, trailer) and says where it is malformed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dump_test {

struct DumpColumn {
  std::uint16_t type = 0;
  std::uint16_t length = 0;
  std::optional<std::uint16_t> charsetId;  // only character types carry these two
  std::optional<std::uint16_t> charsetForm;
};

// One column value of a record: nullopt for NULL (FE FF).
using DumpValue = std::optional<std::vector<std::uint8_t>>;

struct ParsedDump {
  std::vector<std::uint8_t> header;  // the first 2324 bytes
  std::uint16_t databaseCharsetId = 0;  // at offset 1, big-endian
  std::uint16_t nationalCharsetId = 0;  // at offset 50
  std::string tableName;                // of the line TABLE "name"
  std::string createTable;              // up to the two blanks before the line end
  std::string insert;
  std::vector<DumpColumn> columns;
  bool hasLobList = false;  // false: the list is 00 00 00 00
  std::vector<std::string> lobNames;
  std::vector<std::vector<DumpValue>> rows;
  std::vector<std::vector<std::uint8_t>> records;  // each row's bytes as in the file
  bool trailer = false;  // the file ends with the whole trailer
};

// Parses a whole dump. nullopt with error set (naming the offset) when the
// bytes do not follow the layout; a file that ends after a whole record
// without a trailer parses with trailer == false.
std::optional<ParsedDump> ParseDump(std::span<const std::uint8_t> bytes, std::string& error);

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Record bytes of one row of values: FE FF or length LE + bytes, then 00 00.
std::vector<std::uint8_t> EncodeRecord(const std::vector<DumpValue>& row);

}  // namespace dump_test

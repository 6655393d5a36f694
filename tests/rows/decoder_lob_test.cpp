// LOB columns (CLOB, NCLOB, BLOB): the locator in the row, its inline data as
// text or hexadecimal, "<LOB out of row>" and malformed locators. The byte
// layouts are those of docs/format/lobs.md: the header and the BasicFile inode
// from published block dumps (oracle-formats [DUMP S7, S8, S9]), the
// SecureFile header from the [CDC] notes. The builder's EncodeLobLocator
// writes them from that text; two locators are copied from the dumps as
// printed there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oragen/values.h"
#include "rows/charset_converter.h"
#include "rows/lob_locator.h"
#include "tests/rows/decoder_hex.h"

namespace kestrel {
namespace {

using oragen::EncodeCharacters;
using oragen::EncodeLobLocator;
using oragen::EncodeRawHex;
using oragen::LobLocatorDef;
using oragen::LobStorage;
using oragen::ValueBytes;
using testing::DecodeBytes;
using testing::HexBytes;

constexpr std::int32_t kLob = 112;  // CLOB and NCLOB
constexpr std::int32_t kBlob = 113;
constexpr std::int32_t kAl32Utf8 = 873;
constexpr std::int32_t kUtf8 = 871;
constexpr std::int32_t kAl16Utf16 = 2000;
constexpr std::int32_t kIso8859P1 = 31;
constexpr std::int32_t kGbk = 852;

LobLocatorDef Clob(LobStorage storage, ValueBytes data, bool twoByte = true) {
  return {.storage = storage, .clob = true, .twoByteData = twoByte, .data = std::move(data)};
}
LobLocatorDef Blob(LobStorage storage, ValueBytes data) {
  return {.storage = storage, .clob = false, .data = std::move(data)};
}
ValueBytes Utf16(std::string_view text) { return EncodeCharacters(text, kAl16Utf16); }

class DecoderLob : public ::testing::Test {
 protected:
  DecoderLob() : charsets_(CharsetConverter::BuiltIn()) { context_.charsets = &charsets_; }
  std::string decode(std::int32_t type, std::int32_t charsetId, const ValueBytes& value) {
    return DecodeBytes(type, value, context_, charsetId);
  }
  CharsetConverter charsets_;
  DecodeContext context_;
};

TEST_F(DecoderLob, LocatorKindsCharsetsAndPlaces) {
  ValueBytes zeroAndOdd = Utf16("A");
  zeroAndOdd.insert(zeroAndOdd.end(), {0x00, 0x00, 0x00, 0x42, 0x43});  // U+0000, B, half a unit
  ValueBytes long300(300, 0x5A);
  std::string long300Hex;
  for (int i = 0; i < 300; ++i) long300Hex += "5A";
  LobLocatorDef skipTwo = Blob(LobStorage::kSecureFileInline, long300);
  skipTwo.secureSkip = 2;
  LobLocatorDef chunks = Clob(LobStorage::kBasicFileChunks, {});
  chunks.chunks = {0x010001AD, 0x01000275};

  struct Case {
    const char* name;
    std::int32_t type;
    std::int32_t charsetId;
    ValueBytes value;
    std::string text;
  };
  const std::vector<Case> cases = {
      // [DUMP S7] as printed: a BasicFile CLOB of 8 UCS-2 characters in row.
      {"dump S7 BasicFile CLOB", kLob, kAl32Utf8,
       HexBytes("00 54 00 01 02 0c 80 00 00 02 00 00 00 01 00 00 00 0a e4 4a 00 20 09 00 00"
                "00 00 00 00 10 00 00 00 00 00 01 5f 00 53 d1 4e 00 7e c4 5f 00 53 d1 4e 8c 7e c4"),
       "开发一组开发二组"},
      // The same locator read where the database's set is not known (a
      // guessed table, walk-block without a set) or taken for a single-byte
      // one: its own Byte Length 2 says the data is UCS-2.
      {"dump S7, set not known", kLob, 0,
       HexBytes("00 54 00 01 02 0c 80 00 00 02 00 00 00 01 00 00 00 0a e4 4a 00 20 09 00 00"
                "00 00 00 00 10 00 00 00 00 00 01 5f 00 53 d1 4e 00 7e c4 5f 00 53 d1 4e 8c 7e c4"),
       "开发一组开发二组"},
      {"dump S7, single-byte set", kLob, kIso8859P1,
       HexBytes("00 54 00 01 02 0c 80 00 00 02 00 00 00 01 00 00 00 0a e4 4a 00 20 09 00 00"
                "00 00 00 00 10 00 00 00 00 00 01 5f 00 53 d1 4e 00 7e c4 5f 00 53 d1 4e 8c 7e c4"),
       "开发一组开发二组"},
      {"SecureFile CLOB of 2-byte data, set not known", kLob, 0,
       EncodeLobLocator(Clob(LobStorage::kSecureFileInline, Utf16("Grüße"))), "Grüße"},
      // [DUMP S9] as printed: DISABLE STORAGE IN ROW, the 20-byte locator.
      {"dump S9 disabled in row", kLob, kAl32Utf8,
       HexBytes("00 54 00 01 02 08 80 00 00 02 00 00 00 01 00 00 00 00 76 8f"), "<LOB out of row>"},
      {"BasicFile CLOB, varying-width set", kLob, kAl32Utf8,
       EncodeLobLocator(Clob(LobStorage::kBasicFileInline, Utf16("Grüße 😀"))), "Grüße 😀"},
      {"SecureFile CLOB, UTF8 set", kLob, kUtf8,
       EncodeLobLocator(Clob(LobStorage::kSecureFileInline, Utf16("数据库"))), "数据库"},
      {"SecureFile CLOB, GBK is varying-width too", kLob, kGbk,
       EncodeLobLocator(Clob(LobStorage::kSecureFileInline, Utf16("汉字"))), "汉字"},
      {"BasicFile CLOB, single-byte set, zero byte kept", kLob, kIso8859P1,
       EncodeLobLocator(Clob(LobStorage::kBasicFileInline,
                             EncodeCharacters(std::string_view("Grüße\0x", 9), kIso8859P1), false)),
       std::string("Grüße\0x", 9)},
      {"SecureFile NCLOB", kLob, kAl16Utf16,
       EncodeLobLocator(Clob(LobStorage::kSecureFileInline, Utf16("Ωmega"))), "Ωmega"},
      {"BasicFile NCLOB", kLob, kAl16Utf16,
       EncodeLobLocator(Clob(LobStorage::kBasicFileInline, Utf16(" padded "))), " padded "},
      {"zero character kept, odd byte", kLob, kAl32Utf8,
       EncodeLobLocator(Clob(LobStorage::kBasicFileInline, zeroAndOdd)),
       std::string("A\0B\xEF\xBF\xBD", 6)},
      {"BasicFile BLOB", kBlob, 0,
       EncodeLobLocator(Blob(LobStorage::kBasicFileInline, EncodeRawHex("00DEADBEEF00"))),
       "00DEADBEEF00"},
      {"SecureFile BLOB", kBlob, 0,
       EncodeLobLocator(Blob(LobStorage::kSecureFileInline, EncodeRawHex("CAFE"))), "CAFE"},
      {"SecureFile BLOB, 2-byte length, 2 skipped", kBlob, 0, EncodeLobLocator(skipTwo),
       long300Hex},
      {"empty BasicFile CLOB", kLob, kAl32Utf8,
       EncodeLobLocator(Clob(LobStorage::kBasicFileInline, {})), ""},
      {"empty SecureFile BLOB", kBlob, 0, EncodeLobLocator(Blob(LobStorage::kSecureFileInline, {})),
       ""},
      {"disabled in row BLOB", kBlob, 0,
       EncodeLobLocator(Blob(LobStorage::kDisabledInRow, EncodeRawHex("01"))), "<LOB out of row>"},
      {"BasicFile chunk list", kLob, kAl32Utf8, EncodeLobLocator(chunks), "<LOB out of row>"},
      {"SecureFile extent list", kBlob, 0,
       EncodeLobLocator(Blob(LobStorage::kSecureFileExtents, EncodeRawHex("01"))),
       "<LOB out of row>"},
      {"no locator at all", kLob, kAl32Utf8, HexBytes("00 54 00 01 02 0c 80 00 00 02 00 00"),
       "<bad value: LOB locator needs 20 bytes, got 12>"},
      {"in row without inode", kBlob, 0,
       HexBytes("00 54 00 01 01 0c 00 00 00 01 00 00 00 01 00 00 00 00 76 8f"),
       "<bad value: LOB locator needs 24 bytes, got 20>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.type, c.charsetId, c.value), c.text);
  }
}

TEST_F(DecoderLob, MalformedInodesAreBadValues) {
  ValueBytes basic = EncodeLobLocator(Clob(LobStorage::kBasicFileInline, Utf16("abc")));
  basic.pop_back();  // the length at 28 says 6 bytes, 5 remain
  EXPECT_EQ(decode(kLob, kAl32Utf8, basic),
            "<bad value: LOB locator with inline data needs 42 bytes, got 41>");

  LobLocatorDef noSkip = Blob(LobStorage::kSecureFileInline, EncodeRawHex("CAFE"));
  noSkip.secureSkip = 0;
  EXPECT_EQ(decode(kBlob, 0, EncodeLobLocator(noSkip)),
            "<bad value: SecureFile LOB header skips neither 1 nor 2 bytes>");
}

// Every prefix of every well-formed locator gives a marker or the value; none
// reads past its own bytes (each prefix is decoded from a copy of exactly
// that size, so the address sanitizer sees any overread).
TEST_F(DecoderLob, EveryTruncationIsAMarkerNeverAnOverread) {
  LobLocatorDef chunks = Clob(LobStorage::kBasicFileChunks, {});
  chunks.chunks = {0x01000100};
  const std::vector<ValueBytes> locators = {
      EncodeLobLocator(Clob(LobStorage::kBasicFileInline, Utf16("Grüße"))),
      EncodeLobLocator(Blob(LobStorage::kSecureFileInline, ValueBytes(400, 0x11))),
      EncodeLobLocator(Blob(LobStorage::kSecureFileExtents, {})), EncodeLobLocator(chunks)};
  for (const ValueBytes& full : locators) {
    const std::string whole = decode(kBlob, 0, full);
    for (std::size_t n = 0; n < full.size(); ++n) {
      SCOPED_TRACE(n);
      const ValueBytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      const std::string text = decode(kBlob, 0, cut);
      // Out of row stays out of row once the inode flags are in; inline
      // data cut short is malformed, never a shorter value.
      if (whole == "<LOB out of row>" && n >= 24) {
        EXPECT_EQ(text, whole);
      } else {
        EXPECT_TRUE(text.starts_with("<bad value: ")) << text;
      }
    }
  }
}

// What a locator out of row says about where its data is: the LOB id alone
// (LOB index), the chunk addresses and length of a BasicFile inode, or a
// SecureFile extent list (a 2-byte block count behind flag 0x20).
TEST(LobOutOfRowLocator, RoutesAddressesAndLengthsAsWritten) {
  LobLocatorDef disabled = Blob(LobStorage::kDisabledInRow, {});
  disabled.lobId = 0x0A0B0C0D0E0F;
  LobLocatorDef chunks = Clob(LobStorage::kBasicFileChunks, {});
  chunks.chunks = {0x01000100, 0x01000104};
  chunks.fullBlocks = 3;
  chunks.lastBlockBytes = 77;
  LobLocatorDef indexOnly = chunks;
  indexOnly.chunks.clear();
  LobLocatorDef extents = Blob(LobStorage::kSecureFileExtents, {});
  extents.length = 70000;
  extents.extents = {{0x01400010, 9}, {0x01400100, 300}};

  const ValueBytes disabledValue = EncodeLobLocator(disabled);  // the LOB id points into it
  const auto none = ReadOutOfRowLocator(disabledValue);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->route, LobRoute::kIndex);
  EXPECT_EQ(ValueBytes(none->lobId.begin(), none->lobId.end()),
            HexBytes("00 00 00 01 0A 0B 0C 0D 0E 0F"));

  const auto listed = ReadOutOfRowLocator(EncodeLobLocator(chunks));
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->route, LobRoute::kChunkList);
  EXPECT_EQ(listed->chunks, chunks.chunks);
  EXPECT_EQ(listed->fullBlocks, 3u);
  EXPECT_EQ(listed->lastBlockBytes, 77u);
  EXPECT_EQ(ReadOutOfRowLocator(EncodeLobLocator(indexOnly))->route, LobRoute::kIndex);

  const auto secure = ReadOutOfRowLocator(EncodeLobLocator(extents));
  ASSERT_TRUE(secure);
  EXPECT_EQ(secure->route, LobRoute::kExtents);
  EXPECT_EQ(secure->length, 70000u);
  ASSERT_EQ(secure->extents.size(), 2u);
  EXPECT_EQ(secure->extents[0].rdba, 0x01400010u);
  EXPECT_EQ(secure->extents[0].blocks, 9u);
  EXPECT_EQ(secure->extents[1].rdba, 0x01400100u);
  EXPECT_EQ(secure->extents[1].blocks, 300u);

  // Cut anywhere, a locator gives nothing or fewer addresses, never more.
  for (const LobLocatorDef& def : {chunks, extents}) {
    const ValueBytes full = EncodeLobLocator(def);
    for (std::size_t n = 0; n < full.size(); ++n) {
      SCOPED_TRACE(n);
      const auto cut = ReadOutOfRowLocator(ValueBytes(full.begin(), full.begin() + n));
      if (!cut) continue;
      EXPECT_LT(cut->chunks.size() + cut->extents.size(), 3u);
      if (n < 20) ADD_FAILURE() << "a locator without its LOB id was read";
    }
  }
}

TEST(LobTextEncoding, VaryingWidthSetsHoldUtf16) {
  for (std::int32_t utf16 : {871, 872, 873, 2000, 852, 832, 854, 830}) {
    EXPECT_TRUE(LobTextIsUtf16(utf16)) << utf16;
  }
  for (std::int32_t single : {0, 1, 31, 178, 1002, 1852, 99999}) {
    EXPECT_FALSE(LobTextIsUtf16(single)) << single;
  }
}

}  // namespace
}  // namespace kestrel

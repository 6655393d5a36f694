// Character data to UTF-8: Unicode sets checked or converted, other sets
// through the character-set list and iconv, unknown sets passed through,
// zero bytes cutting the value, and AL16UTF16 trimming.
#include <gtest/gtest.h>

#include <string>

#include "oragen/values.h"
#include "rows/charset_converter.h"
#include "rows/database_text.h"
#include "tests/rows/decoder_hex.h"

namespace kestrel {
namespace {

using testing::DecodeBytes;
using testing::DecodeHex;

// Codes 1 and 96 select the two character column types; the conversion cases are decoded under
// both and must give the same text.
constexpr std::int32_t kVarchar = 1;
constexpr std::int32_t kChar = 96;

// Fixture holding the built-in character-set list. context_ keeps a pointer to charsets_, so both
// live together for each test.
class DecoderCharacters : public ::testing::Test {
 protected:
  DecoderCharacters() : charsets_(CharsetConverter::BuiltIn()) { context_.charsets = &charsets_; }

  // Decodes hex under the given character-set id with the fixture's context; the type defaults to
  // kVarchar.
  std::string decode(std::int32_t charsetId, std::string_view hex, std::int32_t type = kVarchar) {
    return DecodeHex(type, hex, context_, charsetId);
  }

  CharsetConverter charsets_;
  DecodeContext context_;
};

TEST_F(DecoderCharacters, ConvertedToUtf8) {
  struct Case {
    const char* name;
    std::int32_t charsetId;
    const char* hex;
    const char* text;
  };
  // The cases cover each route. The Unicode sets 870 to 873 are checked, with U+FFFD for
  // ill-formed bytes. 2000 and 2002 are read as UTF-16, trimming leading blanks and controls and
  // trailing blanks. Listed sets are converted through iconv. Unknown ids, negative ids and list
  // entries without an iconv name pass their bytes through unchanged. A zero byte ends the value,
  // e.g. 41 42 00 43 44 gives AB.
  const Case cases[] = {
      {"blanks stay", 1, "41 42 20 20 20", "AB   "},
      {"zero byte cuts", 1, "41 42 00 43 44", "AB"},
      {"GBK", 852, "D6 D0 CE C4 41", "中文A"},
      {"GBK cut at zero", 852, "D6 D0 00 CE C4", "中"},
      {"GBK incomplete character", 852, "41 D6", "A\uFFFD"},
      {"Latin-1", 31, "63 61 66 E9", "café"},
      {"one byte to three", 178, "80 20 31", "€ 1"},
      {"EBCDIC letters", 6, "C1 C2 40", "AB "},
      {"EBCDIC never takes ASCII bytes as ASCII", 6, "41", "\u00A0"},
      {"UTF8 as is", 871, "E4 B8 AD 41", "中A"},
      {"AL32UTF8 cut at zero", 873, "41 00 42", "A"},
      {"UTFE like UTF8", 872, "C3 A9", "é"},
      {"truncated sequence", 873, "41 C3", "A\uFFFD"},
      {"stray continuation", 873, "80 41", "\uFFFDA"},
      {"overlong", 873, "C0 AF E0 80 80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogate", 873, "ED A0 80 41", "\uFFFD\uFFFD\uFFFDA"},
      {"past U+10FFFF", 873, "F4 90 80 80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"broken three-byte", 873, "E4 B8 41", "\uFFFDA"},
      {"AL24UTFFSS checked the same", 870, "F4 92 92 92", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"AL24UTFFSS well formed", 870, "E4 B8 AD 41", "中A"},
      {"four-byte", 873, "F0 9F 98 80", "😀"},
      {"AL16UTF16 trailing blank trimmed", 2000, "00 41 00 42 00 20", "AB"},
      {"AL16UTF16 leading blanks and controls", 2000, "00 20 00 09 00 41 00 0A", "A"},
      {"AL16UTF16 inner blank kept", 2000, "00 41 00 20 00 42", "A B"},
      {"AL16UTF16 zero character ends", 2000, "4E 2D 00 00 00 41", "中"},
      {"AL16UTF16 surrogate pair", 2000, "D8 3D DE 00", "😀"},
      {"AL16UTF16 unpaired surrogates", 2000, "D8 3D 00 41 DE 00", "\uFFFDA\uFFFD"},
      {"AL16UTF16 odd last byte ignored", 2000, "00 41 00", "A"},
      {"AL16UTF16 NCHAR", 2000, "00 41 00 20 00 20", "A"},
      {"AL16UTF16LE keeps zero high bytes", 2002, "41 00 2D 4E 42 00", "A中B"},
      {"AL16UTF16LE zero character ends", 2002, "41 00 00 00 42 00", "A"},
      {"unknown id", 9999, "D6 D0 FF", "\xD6\xD0\xFF"},
      {"listed without iconv name", 3, "D6 D0", "\xD6\xD0"},
      {"no id", -10, "41 FF", "A\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.charsetId, c.hex), c.text);
    EXPECT_EQ(decode(c.charsetId, c.hex, kChar), c.text);
  }
}

// UTF8 (871) is CESU-8: a character beyond U+FFFF is its two UTF-16
// surrogates, three bytes each. AL32UTF8 (873) is strict UTF-8, where the same
// bytes are ill-formed.
TEST_F(DecoderCharacters, Utf8SurrogatePairsAreOneCharacter) {
  struct Case {
    const char* name;
    const char* hex;
    const char* utf8;
    const char* al32utf8;
  };
  // In 871, ED A0 BD ED B8 80 decodes to U+D83D and U+DE00, which are joined into U+1F600. A
  // surrogate without its partner, or cut short, or cut by a zero byte, becomes a single U+FFFD. A
  // null al32utf8 means the strict set is not checked for that case.
  const Case cases[] = {
      {"pair", "ED A0 BD ED B8 80", "😀", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lowest pair", "ED A0 80 ED B0 80", "\U00010000", nullptr},
      {"highest pair", "ED AF BF ED BF BF", "\U0010FFFF", nullptr},
      {"pairs among text", "41 ED A0 BD ED B8 80 E4 B8 AD ED A0 BC ED BF 89 42", "A😀中🏉B", nullptr},
      {"four-byte form kept", "F0 9F 98 80", "😀", "😀"},
      {"lone high", "ED A0 BD 41", "\uFFFDA", "\uFFFD\uFFFD\uFFFDA"},
      {"lone low", "41 ED B8 80", "A\uFFFD", nullptr},
      {"low before high", "ED B8 80 ED A0 BD", "\uFFFD\uFFFD", nullptr},
      {"two highs", "ED A0 BD ED A0 BD ED B8 80", "\uFFFD😀", nullptr},
      {"high at the end", "41 ED A0 BD", "A\uFFFD", nullptr},
      {"high then cut low", "ED A0 BD ED B8", "\uFFFD\uFFFD", nullptr},
      {"high then other character", "ED A0 BD E4 B8 AD", "\uFFFD中", nullptr},
      {"cut surrogate", "ED A0", "\uFFFD", nullptr},
      {"cut surrogate then letter", "ED A0 41", "\uFFFDA", nullptr},
      {"pair cut by zero byte", "ED A0 BD 00 ED B8 80", "\uFFFD", nullptr},
      {"other ED characters", "ED 9F BF", "\uD7FF", "\uD7FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(871, c.hex), c.utf8);
    EXPECT_EQ(decode(871, c.hex, kChar), c.utf8);
    if (c.al32utf8) {
      EXPECT_EQ(decode(873, c.hex), c.al32utf8);
    }
  }
}

TEST_F(DecoderCharacters, WithoutConverterOnlyUnicodeIsConverted) {
  // A default DecodeContext has no character-set list: the GBK id passes bytes through (still cut
  // at the zero byte), while AL16UTF16 trimming and AL32UTF8 checking still apply.
  const DecodeContext plain;
  EXPECT_EQ(DecodeHex(kVarchar, "D6 D0 00 41", plain, 852), "\xD6\xD0");
  EXPECT_EQ(DecodeHex(kVarchar, "00 41 00 20", plain, 2000), "A");
  EXPECT_EQ(DecodeHex(kVarchar, "41 C3", plain, 873), "A\uFFFD");
}

TEST_F(DecoderCharacters, ListFromText) {
  // Lines are id|name|iconv name|. For id 31 the later line overrides the first, so 80 E9 converts
  // through CP1252 to €é. Id 900 has no iconv name and 901 has one iconv does not know; both pass
  // bytes through, as does 852, which this list lacks.
  const CharsetConverter list(
      "# test list\n"
      "31|WE8ISO8859P1|ISO-8859-1|\r\n"
      "\n"
      "900|NOCONV||\n"
      "901|BROKEN|NOT-A-REAL-CHARSET|\n"
      "bad|line|x|\n"
      "31|LATER|CP1252|\n");
  EXPECT_EQ(list.name(31), "LATER");  // a later line for the same id wins
  EXPECT_EQ(list.iconvName(31), "CP1252");
  EXPECT_EQ(list.name(900), "NOCONV");
  EXPECT_EQ(list.iconvName(900), "");
  EXPECT_EQ(list.name(12345), "");
  DecodeContext context;
  context.charsets = &list;
  EXPECT_EQ(DecodeHex(kVarchar, "80 E9", context, 31), "€é");
  EXPECT_EQ(DecodeHex(kVarchar, "80 E9", context, 900), "\x80\xE9");
  EXPECT_EQ(DecodeHex(kVarchar, "80 E9", context, 901), "\x80\xE9");
  EXPECT_EQ(DecodeHex(kVarchar, "80 E9", context, 852), "\x80\xE9");  // not in this list

  // The built-in list pairs each name with an iconv name, and its text includes 2000 as UTF-16BE.
  const CharsetConverter builtIn = CharsetConverter::BuiltIn();
  EXPECT_EQ(builtIn.name(852), "ZHS16GBK");
  EXPECT_EQ(builtIn.iconvName(852), "GBK");
  EXPECT_EQ(builtIn.name(873), "AL32UTF8");
  EXPECT_NE(CharsetConverter::BuiltInListText().find("2000|AL16UTF16|UTF-16BE|"),
            std::string_view::npos);
}

// Names go back into the database character set (a dump carries them so):
// what the decoder reads back is the text, and what a set cannot hold is '?'.
TEST_F(DecoderCharacters, Utf8BackToTheStoredBytes) {
  struct Case {
    const char* name;
    std::int32_t charsetId;
    const char* text;
    const char* hex;
    std::size_t unmapped;
  };
  // Utf8AsStoredText turns UTF-8 into the bytes a set stores and counts the characters it cannot
  // hold, each written as '?': é中x in Latin-1 gives E9 3F 78 with one unmapped. In 871, 😀 is
  // stored as two three-byte surrogates, the reverse of the decoding above.
  const Case cases[] = {
      {"GBK", 852, "客户A", "BF CD BB A7 41", 0},
      {"AL32UTF8 unchanged", 873, "中😀", "E4 B8 AD F0 9F 98 80", 0},
      {"UTF8 stores surrogates", 871, "A😀", "41 ED A0 BD ED B8 80", 0},
      {"Latin-1 lacks CJK", 31, "é中x", "E9 3F 78", 1},
      {"unknown set unchanged", 12345, "é", "C3 A9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t unmapped = 0;
    const std::string stored = Utf8AsStoredText(c.charsetId, c.text, charsets_, &unmapped);
    const std::vector<std::uint8_t> expected = testing::HexBytes(c.hex);
    EXPECT_EQ(stored, std::string(expected.begin(), expected.end()));
    EXPECT_EQ(unmapped, c.unmapped);
    // Only lossless conversions into listed sets are decoded back, since a '?' cannot return the
    // original character.
    if (c.unmapped == 0 && c.charsetId != 12345) {
      EXPECT_EQ(decode(c.charsetId, c.hex), c.text);
    }
  }
  // idOf finds a set by its name and returns 0 for a name the list lacks.
  EXPECT_EQ(charsets_.idOf("ZHS16GBK"), 852);
  EXPECT_EQ(charsets_.idOf("AL32UTF8"), 873);
  EXPECT_EQ(charsets_.idOf("NO SUCH SET"), 0);
}

TEST_F(DecoderCharacters, EncodersRoundTripLongValues) {
  // 5000 characters, longer than any one block.
  std::string text;
  // Each character with i % 7 == 0 is 中 and, of the rest, each with i % 5 == 0 is a blank, mixing
  // one- and three-byte UTF-8 with inner blanks.
  for (int i = 0; i < 5000; ++i) text += i % 7 == 0 ? "中" : i % 5 == 0 ? " " : "x";
  for (std::int32_t charsetId : {871, 873, 852}) {
    SCOPED_TRACE(charsetId);
    EXPECT_EQ(DecodeBytes(kVarchar, oragen::EncodeCharacters(text, charsetId), context_, charsetId),
              text);
  }
  // Characters beyond U+FFFF: six bytes each in UTF8, four in AL32UTF8.
  std::string emoji;
  // i % 3 cycles through a four-byte, a three-byte and a one-byte character.
  for (int i = 0; i < 2000; ++i) emoji += i % 3 == 0 ? "😀" : i % 3 == 1 ? "中" : "x";
  for (std::int32_t charsetId : {871, 873}) {
    SCOPED_TRACE(charsetId);
    EXPECT_EQ(
        DecodeBytes(kVarchar, oragen::EncodeCharacters(emoji, charsetId), context_, charsetId),
        emoji);
  }
  // AL16UTF16 stops after 4001 characters (and trims what ends there).
  std::string expected;
  std::size_t i = 0;
  // Takes the first 4001 characters of text, using 3 bytes when the lead byte is 0x80 or above (中)
  // and 1 otherwise; text holds only those two widths, so this counts whole characters.
  for (int characters = 0; characters < 4001; ++characters) {
    const std::size_t length = static_cast<unsigned char>(text[i]) >= 0x80 ? 3 : 1;
    expected += text.substr(i, length);
    i += length;
  }
  while (!expected.empty() && expected.back() == ' ') expected.pop_back();
  // AL16UTF16 trims trailing blanks. Character 4000 has 4000 % 5 == 0 and 4000 % 7 == 3, so it is
  // a blank and must go, while character 3999 is an x and stays.
  EXPECT_EQ(DecodeBytes(kVarchar, oragen::EncodeCharacters(text, 2000), context_, 2000), expected);

  // In a single-byte set the trailing blanks of a CHAR value are kept, unlike in AL16UTF16.
  EXPECT_EQ(DecodeBytes(kChar, oragen::EncodeCharacters("AB   ", 31), context_, 31), "AB   ");
  EXPECT_EQ(oragen::EncodeCharacters("中", 852), testing::HexBytes("D6 D0"));
  EXPECT_EQ(oragen::EncodeCharacters("A😀", 2000), testing::HexBytes("00 41 D8 3D DE 00"));
  EXPECT_EQ(oragen::EncodeCharacters("A😀é", 871), testing::HexBytes("41 ED A0 BD ED B8 80 C3 A9"));
  EXPECT_EQ(oragen::EncodeCharacters("A😀é", 873), testing::HexBytes("41 F0 9F 98 80 C3 A9"));
  // Encoding throws invalid_argument when the set cannot hold a character (中 in id 1) or when the
  // encoder does not know the id (4711).
  EXPECT_THROW(oragen::EncodeCharacters("中", 1), std::invalid_argument);
  EXPECT_THROW(oragen::EncodeCharacters("A", 4711), std::invalid_argument);
}

}  // namespace
}  // namespace kestrel

// kestrel-cli decode: hex text to bytes, DecodeColumnValue, one line out per
// value. Buffers are reused and stdio is fully buffered, so a pipe of many
// thousands of values goes through one process quickly.
#include "cli/decode_command.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/datafile_commands.h"
#include "common/hex_text.h"
#include "common/trim.h"
#include "rows/charset_converter.h"
#include "rows/column_decoder.h"

namespace kestrel::cli {
namespace {

constexpr const char* kDecodeUsage =
    "usage: kestrel-cli decode --type TYPE# [--charset ID] [--big-endian] HEX... | -";

// Fills bytes from hex text ("C10B1F" or "C1 0B 1F"); false when the text is
// not whole pairs of hex digits.
bool ParseHex(std::string_view hex, std::vector<std::uint8_t>& bytes) {
  std::optional<std::vector<std::uint8_t>> parsed = ParseHexBytes(hex, /*blanksBetweenPairs=*/true);
  if (!parsed) return false;
  bytes = std::move(*parsed);
  return true;
}

// A line of standard input without its line end and the blanks around it.
std::string_view TrimmedLine(std::string_view line) {
  return TrimStart(TrimEnd(line, kBlanksAndLineEnds), " \t");
}

// The numeric locale's decimal point, as the grid would show it.
char LocaleDecimalSeparator() {
  std::setlocale(LC_NUMERIC, "");
  const char* point = std::localeconv()->decimal_point;
  const char separator = point && point[0] != '\0' && point[1] == '\0' ? point[0] : '.';
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}

class ValuePrinter {
 public:
  ValuePrinter(std::int32_t typeNo, std::int32_t charsetId, const DecodeContext& context)
      : typeNo_(typeNo), charsetId_(charsetId), context_(context) {}

  void print(const std::vector<std::uint8_t>& bytes) {
    text_.clear();
    AppendColumnValue(text_, typeNo_, charsetId_, Bytes(bytes.data(), bytes.size()), context_);
    text_ += '\n';
    std::fwrite(text_.data(), 1, text_.size(), stdout);
  }

 private:
  std::int32_t typeNo_;
  std::int32_t charsetId_;
  const DecodeContext& context_;
  std::string text_;
};

void BadHex(std::string_view hex, long long lineNo) {
  std::fprintf(stderr, "kestrel-cli: not a hex value: '%.*s'", static_cast<int>(hex.size()),
               hex.data());
  if (lineNo > 0) std::fprintf(stderr, " (line %lld)", lineNo);
  std::fprintf(stderr, "\n%s\n", kDecodeUsage);
}

int Finish() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "kestrel-cli: cannot write the output\n");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

ArgSyntax DecodeArgSyntax() { return {{"--type", "--charset"}, {"--big-endian"}}; }

int RunDecode(const Args& args) {
  const std::optional<long long> typeNo =
      ParseDecimal<long long>(args.value("--type").value_or(""));
  const std::optional<long long> charsetId =
      args.value("--charset") ? ParseDecimal<long long>(*args.value("--charset")) : 0LL;
  if (!typeNo || !charsetId || args.positionals().empty() || *typeNo < INT32_MIN ||
      *typeNo > INT32_MAX || *charsetId < INT32_MIN || *charsetId > INT32_MAX) {
    std::fprintf(stderr, "kestrel-cli: %s\n", kDecodeUsage);
    return kExitUsage;
  }
  const CharsetConverter charsets = CharsetConverter::BuiltIn();
  DecodeContext context;
  context.order = ByteOrderFromSwapFlag(args.flag("--big-endian"));
  context.decimalSeparator = LocaleDecimalSeparator();
  context.charsets = &charsets;
  ValuePrinter printer(static_cast<std::int32_t>(*typeNo), static_cast<std::int32_t>(*charsetId),
                       context);
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  std::vector<std::uint8_t> bytes;

  const std::vector<std::string>& values = args.positionals();
  if (values.size() == 1 && values[0] == "-") {
    char* line = nullptr;
    std::size_t capacity = 0;
    long long lineNo = 0;
    ssize_t length;
    while ((length = ::getline(&line, &capacity, stdin)) >= 0) {
      ++lineNo;
      const std::string_view hex = TrimmedLine(std::string_view(line, length));
      if (!ParseHex(hex, bytes)) {
        BadHex(hex, lineNo);
        std::free(line);
        std::fflush(stdout);
        return kExitUsage;
      }
      printer.print(bytes);
    }
    std::free(line);
    if (std::ferror(stdin)) {
      std::fprintf(stderr, "kestrel-cli: cannot read standard input\n");
      return kExitFailed;
    }
    return Finish();
  }

  // All values are checked before anything is printed.
  for (const std::string& hex : values) {
    if (!ParseHex(hex, bytes)) {
      BadHex(hex, 0);
      return kExitUsage;
    }
  }
  for (const std::string& hex : values) {
    ParseHex(hex, bytes);
    printer.print(bytes);
  }
  return Finish();
}

}  // namespace kestrel::cli

// Escaping control characters for the terminal.
#include "cli/terminal_text.h"

#include "common/hex_text.h"

namespace kestrel::cli {
namespace {

void PutEscaped(std::string& out, unsigned char byte) {
  out += "\\x";
  AppendHex(out, {&byte, 1});
}

}  // namespace

// One pass that copies printable bytes, turns C0 controls and 7F into escapes, and escapes both
// bytes of a C2 80 to C2 9F pair.
std::string TerminalText(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' && keepLineBreaks) {
      out += '\n';
    } else if (byte < 0x20 || byte == 0x7F) {
      PutEscaped(out, byte);
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      PutEscaped(out, byte);
      // The pre-increment consumes the pair's second byte, so the loop does not look at it again;
      // a lone C2 at the end is kept.
      PutEscaped(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace kestrel::cli

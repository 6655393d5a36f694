// Data fields of values: CSV and tab-separated text for data files.
#include <kestrel/value_text.h>

namespace kestrel {
namespace {

// True when text holds none of the bytes that need escaping or quoting.
// (A loop over the bytes: find_first_of looks up every byte of text in the
// set one by one, which was most of the cost of writing a table.)
// Every byte is looked at without an early exit, so the compiler can
// compare many at once: most texts hold none of the characters.
template <char... kSpecial>
bool Plain(std::string_view text) {
  unsigned special = 0;
  for (const char c : text) special |= static_cast<unsigned>(((c == kSpecial) | ...));
  return special == 0;
}

}  // namespace

bool HasDataText(const Value& value) {
  switch (value.kind()) {
    case ValueKind::kNull:
    case ValueKind::kUndecodable:
    case ValueKind::kUnsupported:
    case ValueKind::kLost:
      return false;
    case ValueKind::kLob:
      return value.lobState() != LobState::kOutOfRow;
    default:
      return true;
  }
}

void AppendDataText(std::string& out, const Value& value) {
  if (!HasDataText(value)) return;
  if (value.kind() == ValueKind::kText) {
    out += value.text();
  } else if (value.kind() == ValueKind::kLob && value.lobState() == LobState::kCut) {
    // The part that was read, without the display's cut marker.
    if (value.lobIsText()) {
      out += value.text();
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      for (std::uint8_t b : value.bytes()) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
      }
    }
  } else {
    AppendValueText(out, value, '.');
  }
}

void AppendCsvText(std::string& out, std::string_view text) {
  if (!text.empty() && Plain<',', '"', '\r', '\n'>(text)) {
    out += text;
    return;
  }
  // Quoted, each double quote doubled; the stretches between quotes are
  // copied whole.
  out += '"';
  std::size_t from = 0;
  for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
       quote = text.find('"', from)) {
    out.append(text.substr(from, quote + 1 - from));
    out += '"';
    from = quote + 1;
  }
  out.append(text.substr(from));
  out += '"';
}

void AppendCsvField(std::string& out, const Value& value) {
  if (!HasDataText(value)) return;
  if (value.kind() == ValueKind::kText) return AppendCsvText(out, value.text());
  thread_local std::string text;
  text.clear();
  AppendDataText(text, value);
  AppendCsvText(out, text);
}

bool IsPlainTsvText(std::string_view text) { return Plain<'\t', '\n', '\r', '\\'>(text); }

void AppendTsvText(std::string& out, std::string_view text) {
  if (IsPlainTsvText(text)) {
    out += text;
    return;
  }
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

void AppendTsvField(std::string& out, const Value& value) {
  if (value.kind() == ValueKind::kText) return AppendTsvText(out, value.text());
  thread_local std::string text;
  text.clear();
  AppendDataText(text, value);
  AppendTsvText(out, text);
}

}  // namespace kestrel

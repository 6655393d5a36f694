/*
 * Names in the dictionary are kept as raw bytes while the tables are read, then converted to
 * UTF-8. KeepStoredBytes must run on the COL$ definitions before the rows are read. Once PROPS$ is
 * in, DictionaryTextCharset picks the set and DecodeDictionaryText converts the texts in place. It
 * must run only once: a second pass would treat UTF-8 text as stored bytes.
 */
#include "engine/dictionary_text.h"

#include <string>

#include "dictionary/oracle_types.h"
#include "rows/column_decoder.h"
#include "rows/database_text.h"
#include "rows/decoded_row.h"

namespace kestrel {
namespace {

// Columns of other charset forms keep their own charsetId.
constexpr std::int32_t kDatabaseCharsetForm = 1;

bool HoldsCharacters(const Trdsyscolumns& column) {
  return column.typeNo == oracle_type::kVarchar2 || column.typeNo == oracle_type::kChar;
}

void Decode(std::string& text, std::int32_t charsetId, const CharsetConverter& charsets) {
  // The NULL marker is left as it is, so it still compares equal to kNullText after decoding.
  if (text == kNullText) return;
  const Bytes stored(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  text = StoredTextAsUtf8(charsetId, stored, charsets);
}

}  // namespace

void KeepStoredBytes(std::vector<Trdsyscolumns>& columns) {
  for (Trdsyscolumns& column : columns) {
    if (HoldsCharacters(column) && column.charsetForm == kDatabaseCharsetForm) {
      column.charsetId = kStoredBytesCharset;
    }
  }
}

std::int32_t DictionaryTextCharset(const Dictionary& dictionary, std::string_view nlsCharacterSet,
                                   const CharsetConverter& charsets) {
  // An id of 0 counts as no match, for example when NLS_CHARACTERSET is empty or unknown to the
  // converter.
  if (const std::int32_t named = charsets.idOf(nlsCharacterSet); named != 0) return named;
  for (const Trdsyscolumns& column : dictionary.sysColumns) {
    if (column.objNo == kObjObj && column.name == "NAME" &&
        column.charsetForm == kDatabaseCharsetForm && !charsets.name(column.charsetId).empty()) {
      return column.charsetId;
    }
  }
  return kBuiltInDictionaryCharset;
}

void DecodeDictionaryText(Dictionary& dictionary, std::int32_t charsetId,
                          const CharsetConverter& charsets) {
  for (Trdsyscolumns& column : dictionary.sysColumns) {
    Decode(column.name, charsetId, charsets);
    Decode(column.spare4, charsetId, charsets);
    Decode(column.spare5, charsetId, charsets);
  }
  for (Trdsysobjects& object : dictionary.sysObjects) {
    Decode(object.name, charsetId, charsets);
    Decode(object.subname, charsetId, charsets);
  }
  for (Trduser& user : dictionary.sysUsers) Decode(user.name, charsetId, charsets);
  for (Trdtablespace& tablespace : dictionary.sysTablespaces) {
    Decode(tablespace.name, charsetId, charsets);
  }
  for (Trdprop& prop : dictionary.sysProps) {
    Decode(prop.name, charsetId, charsets);
    Decode(prop.value, charsetId, charsets);
  }
  dictionary.textCharsetId = charsetId;
}

}  // namespace kestrel

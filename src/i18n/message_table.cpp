/*
 * Builds the program's texts as lists indexed by Msg, one entry per Msg value in order, and looks
 * them up. The Chinese fill starts from the whole English list and overwrites only the entries
 * from kFirstAddedMessage on, so a short Chinese locallan topped up from it keeps its own lines
 * and gains Chinese for the rest. FillIn substitutes the two placeholders in a fetched text, and
 * SelectLanguage and MessageText choose a list and read it without going out of range.
 */
#include "i18n/message_table.h"

namespace kestrel {

MessageList BuildEnglishMessages() {
  // Entry order must match the Msg values, because MessageText indexes by the enum and locallan
  // line k translates entry k.
  return {
      "ENGLISH",
      "KESTREL(ORACLE data recover V1.0)----------veldrun",
      "file(*,DBF)",
      "XTYPE",
      "OBID",
      "record number",
      "rows",
      "1 open normal or damaged system01 file",
      "1.1 add normal or damaged USERDBF file",
      "2 tables",
      "ABOUT",
      "4 next 5000rows",
      "5 export table script",
      "6 export data",
      "import all",
      "set local info error",
      std::string("please download new version ") + kDownloadAddress,
      "file open error,be sure not used by ORACLESERVER or other application",
      "PFS PAGE process error",
      "get table ID",
      "data error",
      "data page",
      "file Id",
      "get data error",
      "Prompt",
      "click YES to import as DMP file, click NO to import to a  database",
      "insert row error ",
      "import to table success ",
      "1\\the program can process with common DBF fault,special treatment with special case ",
      "2\\row deleted recover and table droped recover require the sooner the better the DBF file "
      "was copyed out after faulty operation   ",
      std::string("5\\if you have any good suggestions about this program,please Email to ") +
          kContactAddress + "  ",
      "please choose a USERDBF file   ",
      "be sure begin from table    ",
      " to  import ? ",
      "success",
      "without system01 file (tables guessed from USERDBF files)",
      "%1 already holds %2 rows",
      "Append",
      "Replace",
      "Cancel",
      "%1 already holds %2 rows: nothing was loaded",
      "%1 keeps its %2 old rows: the load did not complete, so they were not replaced",
  };
}

MessageList BuildChineseFill() {
  MessageList fill = BuildEnglishMessages();
  const char* const kChinese[] = {
      "没有 system01 文件（从 USERDBF 文件猜测表）",
      "表 %1 中已有 %2 行",
      "追加",
      "替换",
      "取消",
      "表 %1 中已有 %2 行：未导入任何数据",
      "表 %1 保留原有的 %2 行：导入未完成，未替换",
  };
  // The seven texts land at indexes 35 to 41; at() throws instead of writing past the end if the
  // English list were shorter.
  std::size_t k = static_cast<std::size_t>(kFirstAddedMessage);
  for (const char* text : kChinese) fill.at(k++) = text;
  return fill;
}

std::string FillIn(const std::string& text, const std::string& first, const std::string& second) {
  // One pass over the text: what is filled in is never read again, so a
  // table named "%2" stays as it is named.
  std::string filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only "%1" and "%2" are placeholders; "%3", a lone "%" and a trailing "%" are copied as they
    // are.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      // FillIn("%2 of %1", "T", "9") gives "9 of T".
      filled += text[i + 1] == '1' ? first : second;
      // The digit is skipped so it is not copied after the substituted text.
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

MessageList SelectLanguage(int choice, const MessageList& english, const MessageList& local) {
  if (choice == 1) return english;
  if (choice == 2) return local;
  // Returning an empty list leaves MessageText giving "" for every message.
  return {};
}

const std::string& MessageText(const MessageList& list, Msg k) {
  // The static empty string lets the function return a reference that outlives the call even when
  // k is out of range.
  static const std::string kEmpty;
  const auto index = static_cast<std::size_t>(k);
  return index < list.size() ? list[index] : kEmpty;
}

}  // namespace kestrel

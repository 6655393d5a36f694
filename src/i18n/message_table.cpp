#include "i18n/message_table.h"

namespace kestrel {

MessageList BuildEnglishMessages() {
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
  };
}

MessageList SelectLanguage(int choice, const MessageList& english, const MessageList& local) {
  if (choice == 1) return english;
  if (choice == 2) return local;
  return {};
}

const std::string& MessageText(const MessageList& list, Msg k) {
  static const std::string kEmpty;
  const auto index = static_cast<std::size_t>(k);
  return index < list.size() ? list[index] : kEmpty;
}

}  // namespace kestrel

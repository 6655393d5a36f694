// The message table: every text the program shows, fetched by index from one
// ordered list. English is built in; a translation comes from the locallan file.
#pragma once

#include <string>
#include <vector>

namespace kestrel {

using MessageList = std::vector<std::string>;

// Indexes into the message table (0-based, the line numbers of locallan).
enum class Msg : int {
  kLanguageName = 0,
  kMainCaption = 1,
  kFileLabel = 2,
  kXtype = 3,
  kObid = 4,
  kRecordNumber = 5,
  kRows = 6,
  kOpenSystemFile = 7,
  kAddUserFile = 8,
  kTables = 9,
  kAbout = 10,
  kNextRows = 11,
  kExportScript = 12,
  kExportData = 13,
  kImportAll = 14,
  kSetLocalInfoError = 15,
  kDownloadNewVersion = 16,
  kFileOpenError = 17,
  kPfsPageError = 18,
  kGetTableId = 19,
  kDataError = 20,
  kDataPage = 21,
  kFileId = 22,
  kGetDataError = 23,
  kPrompt = 24,
  kDumpOrDatabase = 25,
  kInsertRowError = 26,
  kImportSuccess = 27,
  kAbout1 = 28,
  kAbout2 = 29,
  kAbout5 = 30,
  kChooseUserFile = 31,
  kBeginFromTable = 32,
  kToImport = 33,
  kSuccess = 34,
  kWithoutSystemFile = 35,
  // Loading into a table that already holds rows; "%1" is the table, "%2" the rows.
  kTableHoldsRows = 36,
  kAppend = 37,
  kReplace = 38,
  kCancel = 39,
  kLoadCancelled = 40,
  kOldRowsKept = 41,
};

inline constexpr int kMessageCount = 42;

// The first message added after the original table: a locallan written
// before these existed is short by them.
inline constexpr Msg kFirstAddedMessage = Msg::kWithoutSystemFile;

// Where the program can be had and who answers questions about it.
inline constexpr const char* kDownloadAddress = "https://kestrel.example.org/download";
inline constexpr const char* kContactAddress = "support@kestrel.example.org";

// The built-in English texts, in index order.
MessageList BuildEnglishMessages();

// The English texts with those of the added messages (kFirstAddedMessage on)
// in Simplified Chinese: what fills up a short Chinese locallan, so texts the
// program gained since the file was written still show in Chinese.
MessageList BuildChineseFill();

// text with every "%1" replaced by first and every "%2" by second, wherever
// they stand, so a translation may order them as its language does.
std::string FillIn(const std::string& text, const std::string& first,
                   const std::string& second = "");

// choice 1 copies english, choice 2 copies local; any other value gives an
// empty list. A copy: later changes to the source do not reach the result.
MessageList SelectLanguage(int choice, const MessageList& english, const MessageList& local);

// Text k of list, or "" when k is outside it (a list read from a damaged
// locallan is filled up to full length, so this is only a safety net).
const std::string& MessageText(const MessageList& list, Msg k);

}  // namespace kestrel

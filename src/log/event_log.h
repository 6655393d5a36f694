// The event log: a write-only diagnostic trail, one text file per calendar
// month, or the Logger a library caller gives instead. Logging never disturbs
// the caller: write() drops a failure, WriteLog() returns it.
#pragma once

#include <memory>
#include <string>

#include "kestrel/logger.h"
#include "kestrel/status.h"

namespace kestrel {

// A local date and time, to the second.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  static LocalDateTime Now();
};

class LogBatch;

class EventLog {
 public:
  // Entries go to folder/LogYYYYMM.txt; the folder is created when missing.
  explicit EventLog(std::string folder);
  // Entries go to logger instead, without the date and the "信息:" prefix:
  // the caller's own log replaces the file.
  explicit EventLog(std::shared_ptr<Logger> logger);

  // $KESTREL_LOG_DIR, else $XDG_STATE_HOME/kestrel/Client_Logtmp, else
  // ~/.local/state/kestrel/Client_Logtmp.
  static std::string DefaultFolder();

  const std::string& folder() const { return folder_; }

  // Appends "yyyy-mm-dd hh:mm:ss" CR "信息:" text CR LF to the file of when's
  // month and flushes it. The file stays open for the next entry (copies of
  // the log share it, and threads may write at once); it is opened again when
  // the month changes or the file was removed meanwhile. A failure is
  // returned, never thrown.
  Status WriteLog(const std::string& text, const LocalDateTime& when) const;

  // WriteLog stamped with the current local time; the result is dropped.
  void write(const std::string& text) const { (void)WriteLog(text, LocalDateTime::Now()); }

 private:
  friend class LogBatch;
  struct OpenFile;
  std::string folder_;
  std::shared_ptr<OpenFile> open_;
  std::shared_ptr<Logger> logger_;
};

// While a batch of a log (or of a copy of it) lives, its entries are flushed
// once a second and when the last batch ends instead of one by one, and the
// file is checked for replacement only then: a table read writes a line per
// block. Entries written meanwhile are in the file once the batch ends.
class LogBatch {
 public:
  explicit LogBatch(const EventLog& log);
  ~LogBatch();
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;

 private:
  std::shared_ptr<EventLog::OpenFile> open_;
};

// The file an entry of when's month goes to: folder + "/Log" + yyyymm + ".txt".
std::string LogFilePath(const std::string& folder, const LocalDateTime& when);

}  // namespace kestrel

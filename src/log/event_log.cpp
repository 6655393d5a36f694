/*
 * Appends timestamped entries to one text file per month under a folder, or hands each entry to a
 * Logger when one was given. The open file, its path and the batch count sit in an OpenFile shared
 * by the EventLog and every LogBatch made from it, and its mutex serialises their writes. WriteLog
 * reopens when the month's path changes or the file was removed, and flushes each entry unless a
 * LogBatch is alive and the entry shares the second of the last flush; the last LogBatch to end
 * flushes what was buffered.
 */
#include "log/event_log.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace kestrel {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

LocalDateTime LocalDateTime::Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, hence the offsets.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string EventLog::DefaultFolder() {
  if (const char* dir = std::getenv("KESTREL_LOG_DIR"); dir && *dir) return dir;
  const std::string state = EnvOr("XDG_STATE_HOME", EnvOr("HOME", ".") + "/.local/state");
  return state + "/kestrel/Client_Logtmp";
}

// Log plus a four-digit year and two-digit month, so each month starts a new file.
std::string LogFilePath(const std::string& folder, const LocalDateTime& when) {
  char month[32];
  std::snprintf(month, sizeof month, "%04d%02d", when.year, when.month);
  return folder + "/Log" + month + ".txt";
}

struct EventLog::OpenFile {
  std::mutex mutex;
  std::string path;
  std::FILE* file = nullptr;
  int batches = 0;          // LogBatch scopes alive
  std::string flushedStamp;  // the second of the last check and flush

  ~OpenFile() { close(); }
  void close() {
    if (file) std::fclose(file);
    file = nullptr;
  }
  // The file is still the one at path: open and not removed since.
  bool current(const std::string& wanted) const {
    struct stat status {};
    // st_nlink of 0 means the file was deleted while open, so writing on would reach no visible
    // file.
    return file && path == wanted && ::fstat(fileno(file), &status) == 0 && status.st_nlink > 0;
  }
};

EventLog::EventLog(std::string folder)
    : folder_(std::move(folder)), open_(std::make_shared<OpenFile>()) {}

// With a logger, folder_ stays empty and WriteLog forwards every entry; the OpenFile still lets a
// LogBatch be made.
EventLog::EventLog(std::shared_ptr<Logger> logger)
    : open_(std::make_shared<OpenFile>()), logger_(std::move(logger)) {}

Status EventLog::WriteLog(const std::string& text, const LocalDateTime& when) const {
  const auto unwritten = [](const std::string& why) {
    return Status(StatusCode::kWriteFailed, "event log: " + why);
  };
  try {
    if (logger_) {
      logger_->log(text);
      return Status::Ok();
    }
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month,
                  when.day, when.hour, when.minute, when.second);
    // Each entry is the stamp, a CR, a label and the text, ended by CR LF.
    std::string entry = std::string(stamp) + "\r" + "信息:" + text + "\r\n";

    const std::string path = LogFilePath(folder_, when);
    // Holding the lock over the check, any reopen and the write keeps entries made through this
    // OpenFile from interleaving.
    std::lock_guard lock(open_->mutex);
    // Inside a batch, an entry of the same second as the last flush goes to
    // the file's buffer unchecked: a long read logs a line per block.
    const bool buffered = open_->batches > 0 && open_->file && open_->path == path &&
                          open_->flushedStamp == stamp;
    if (buffered) {
      if (std::fwrite(entry.data(), 1, entry.size(), open_->file) != entry.size()) {
        return unwritten("cannot write " + path);
      }
      return Status::Ok();
    }
    // A new month's path or a deleted file closes the handle and opens the right file in append
    // mode, creating it.
    if (!open_->current(path)) {
      open_->close();
      std::error_code error;
      std::filesystem::create_directories(folder_, error);
      if (error) return unwritten("cannot make " + folder_ + ": " + error.message());
      open_->file = std::fopen(path.c_str(), "ab");
      if (!open_->file) return unwritten("cannot open " + path);
      open_->path = path;
    }
    const bool written = std::fwrite(entry.data(), 1, entry.size(), open_->file) == entry.size();
    // Recording the stamp lets later entries of that second inside a batch skip the fstat and the
    // flush.
    open_->flushedStamp = stamp;
    if (std::fflush(open_->file) != 0 || !written) return unwritten("cannot write " + path);
    return Status::Ok();
  } catch (const std::exception& e) {
    // A thrown exception, from the logger or from allocation, becomes a failed Status instead of
    // escaping.
    return unwritten(e.what());
  }
}

LogBatch::LogBatch(const EventLog& log) : open_(log.open_) {
  std::lock_guard lock(open_->mutex);
  ++open_->batches;
}

LogBatch::~LogBatch() {
  std::lock_guard lock(open_->mutex);
  // Only the last batch to end flushes; entries buffered under earlier ones wait until then.
  if (--open_->batches == 0 && open_->file) std::fflush(open_->file);
}

}  // namespace kestrel

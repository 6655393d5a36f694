#include "log/event_log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string EventLog::DefaultFolder() {
  if (const char* dir = std::getenv("KESTREL_LOG_DIR"); dir && *dir) return dir;
  const std::string state = EnvOr("XDG_STATE_HOME", EnvOr("HOME", ".") + "/.local/state");
  return state + "/kestrel/Client_Logtmp";
}

std::string LogFilePath(const std::string& folder, const LocalDateTime& when) {
  char month[32];
  std::snprintf(month, sizeof month, "%04d%02d", when.year, when.month);
  return folder + "/Log" + month + ".txt";
}

bool EventLog::WriteLog(const std::string& text, const LocalDateTime& when) const {
  try {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month,
                  when.day, when.hour, when.minute, when.second);
    std::string entry = std::string(stamp) + "\r" + "信息:" + text + "\r\n";

    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return true;
    std::ofstream file(LogFilePath(folder_, when), std::ios::binary | std::ios::app);
    if (!file) return true;
    file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    file.close();
    return !file;
  } catch (...) {
    return true;
  }
}

}  // namespace kestrel

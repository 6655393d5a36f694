// Starting the import tool: the parameter file's text, a child started with
// posix_spawnp whose output is drained through a pipe, and the private
// folder that holds the parameter file for the length of one run.
#include "export/import_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

extern char** environ;

namespace kestrel {
namespace {

bool HoldsLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

Status ErrnoStatus(StatusCode code, const std::string& what, int error) {
  return Status(code, what + ": " + std::strerror(error));
}

// Closes a descriptor once, when the owner goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and reports whether close succeeded (a delayed write error
  // shows up here).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The spawn attributes and file actions, destroyed however the start ends.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Writes all of text to fd, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A folder made by mkdtemp (mode 0700), removed with the one file put in it.
class PrivateFolder {
 public:
  ~PrivateFolder() {
    if (!file_.empty()) ::unlink(file_.c_str());
    if (!path_.empty()) ::rmdir(path_.c_str());
  }

  Status create() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && *tmp) ? tmp : "/tmp";
    pattern += "/kestrel-imp-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      return ErrnoStatus(StatusCode::kOpenFailed, "cannot make a folder " + pattern, errno);
    }
    path_ = pattern;
    return Status::Ok();
  }

  // Creates name in the folder, readable and writable by the user only, and
  // fills it with text.
  Result<std::string> writeFile(const std::string& name, std::string_view text) {
    const std::string path = path_ + "/" + name;
    FileDescriptor fd(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.get() < 0) return ErrnoStatus(StatusCode::kOpenFailed, "cannot create " + path, errno);
    file_ = path;
    if (!WriteAll(fd.get(), text) || !fd.close()) {
      return ErrnoStatus(StatusCode::kWriteFailed, "cannot write " + path, errno);
    }
    return path;
  }

 private:
  std::string path_;
  std::string file_;
};

}  // namespace

std::optional<std::string> ParameterValue(std::string_view value, bool alwaysQuote) {
  // The import tool's parameter file reads '#' as the start of a comment and
  // ends a bare value at a blank, '=' or ','; a value between quotes is taken
  // literally up to its closing quote, so a value may hold one kind of quote
  // but not both.
  const bool plain = value.find_first_of(" \t#=,()\"'") == std::string_view::npos;
  if (plain && !alwaysQuote && !value.empty()) return std::string(value);
  for (const char quote : {'"', '\''}) {
    if (value.find(quote) == std::string_view::npos) {
      return std::string(1, quote) + std::string(value) + quote;
    }
  }
  return std::nullopt;
}

Result<std::string> ImportParameterText(std::string_view connect, std::string_view dumpFile) {
  // The connect string holds a password: the message never repeats it.
  const std::optional<std::string> userid =
      HoldsLineBreakOrNul(connect) ? std::nullopt : ParameterValue(connect, false);
  if (!userid) {
    return Status(StatusCode::kInvalidArgument,
                  "the import connect string holds a line break, or both kinds of quote; no "
                  "import for " + std::string(dumpFile));
  }
  const std::optional<std::string> file =
      HoldsLineBreakOrNul(dumpFile) ? std::nullopt : ParameterValue(dumpFile, true);
  if (!file) {
    return Status(StatusCode::kInvalidArgument,
                  "the dump file name holds a line break, or both kinds of quote: " +
                      std::string(dumpFile));
  }
  return "userid=" + *userid + "\nfile=" + *file + "\nfull=y\n";
}

Result<int> RunHidden(const std::vector<std::string>& argv) {
  if (argv.empty()) return Status(StatusCode::kInvalidArgument, "no program to start");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return ErrnoStatus(StatusCode::kOpenFailed, "cannot make a pipe for " + argv[0], errno);
  }
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  // With standard output or error closed in this process, the pipe could take
  // descriptor 1 or 2; duplicating onto itself would keep close-on-exec set.
  if (writeEnd.get() <= STDERR_FILENO) {
    const int moved = ::fcntl(writeEnd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) return ErrnoStatus(StatusCode::kOpenFailed, "cannot start " + argv[0], errno);
    writeEnd.reset(moved);
  }

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(setup.actions(), writeEnd.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(setup.actions(), writeEnd.get(), STDERR_FILENO);
  // The child starts with no blocked signals and SIGPIPE at its default, so
  // whatever this process does with them does not leak into the tool.
  sigset_t none;
  sigemptyset(&none);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ::posix_spawnattr_setsigmask(setup.attributes(), &none);
  ::posix_spawnattr_setsigdefault(setup.attributes(), &pipeOnly);
  ::posix_spawnattr_setflags(setup.attributes(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const int spawnError = ::posix_spawnp(&pid, argv[0].c_str(), setup.actions(),
                                        setup.attributes(), args.data(), environ);
  if (spawnError != 0) {
    return ErrnoStatus(StatusCode::kNotFound, "cannot start " + argv[0], spawnError);
  }
  // Only the child may hold the write end now, so the read below ends when
  // the child (and anything it started that kept the pipe) has closed it.
  writeEnd.reset();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the tool's output is not kept
  }
  readEnd.reset();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return ErrnoStatus(StatusCode::kNotFound, "cannot wait for " + argv[0], errno);
    }
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

Result<int> RunImportTool(std::string_view connect, std::string_view dumpFile) {
  auto text = ImportParameterText(connect, dumpFile);
  if (!text.ok()) return text.status();
  PrivateFolder folder;
  if (Status made = folder.create(); !made.ok()) return made;
  auto parameterFile = folder.writeFile("imp.par", text.value());
  if (!parameterFile.ok()) return parameterFile.status();
  return RunHidden({"imp", "parfile=" + parameterFile.value()});
}

}  // namespace kestrel

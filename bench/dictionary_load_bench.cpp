// Times the "2 tables" run on a large synthetic dictionary (default 100 000
// objects, 1 000 000 columns) in both block-list modes and prints the peak
// memory of the process. The SYSTEM datafile is built once, in a child process,
// so the builder's memory does not count.
//
// usage: bench_dictionary_load DIR [OBJECTS COLUMNS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_clock.h"
#include "shell/load_dictionary.h"
#include "i18n/message_table.h"
#include "oragen/sample_database.h"
#include "shell/main_form_actions.h"

namespace {

// Prints each message to stderr and counts it, so the result line can flag a load that produced
// any; message boxes go through showMessage and are counted too, no files are ever chosen and
// progress is ignored.
class SilentInteraction : public kestrel::Interaction {
 public:
  int messages = 0;
  void showMessage(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    ++messages;
  }
  void showMessageBox(const std::string&, const std::string& text) override { showMessage(text); }
  std::vector<std::string> chooseOpenFiles(const std::string&) override { return {}; }
  void progress(int) override {}
};

// On Linux ru_maxrss is in KiB, so dividing by 1024 gives whole MiB, rounded down; it covers this
// process only, both timed loads together, and not the forked builder.
long PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes either DIR alone or DIR with both OBJECTS and COLUMNS; giving just one of the counts is
  // rejected.
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: bench_dictionary_load DIR [OBJECTS COLUMNS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const unsigned objects = argc == 4 ? static_cast<unsigned>(std::atol(argv[2])) : 100000;
  const unsigned long long columns = argc == 4 ? std::atoll(argv[3]) : 1000000ULL;
  // The counts name the folder, so each size keeps its own SYSTEM datafile, e.g. the defaults use
  // DIR/dict-100000x1000000.
  const std::string tag = std::to_string(objects) + "x" + std::to_string(columns);
  const std::string folder = dir + "/dict-" + tag;
  const std::string system = folder + "/system01.dbf";
  // An existing file is reused as it stands, without checking that it matches the counts.
  if (!std::filesystem::exists(system)) {
    std::printf("building %s ...\n", system.c_str());
    std::fflush(stdout);
    // Building in a child keeps the builder's allocations out of this process's peak memory.
    const pid_t child = fork();
    if (child == 0) {
      oragen::WriteLargeDictionary(folder, objects, columns);
      // _exit leaves the child without running destructors or atexit handlers.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A builder that exits nonzero or is killed ends the benchmark with status 1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  std::printf("dictionary: %u objects, %llu columns, SYSTEM datafile %.0f MiB\n", objects, columns,
              static_cast<double>(std::filesystem::file_size(system)) / (1 << 20));

  // Each mode gets a fresh workspace, form and interaction, so the second load starts from nothing
  // the first one built.
  for (bool fromSegmentHeaders : {true, false}) {
    kestrel::Workspace ws(kestrel::EventLog(folder + "/log"), kestrel::Settings{});
    ws.messages = ws.englishMessages = kestrel::BuildEnglishMessages();
    kestrel::MainFormModel form;
    SilentInteraction ui;
    kestrel::CreateMainForm(ws, form, ui);
    form.Edit1 = system;
    form.chkseghead = fromSegmentHeaders;
    // Only LoadDictionary is timed; building the form and the messages is left out.
    const auto start = bench::Clock::now();
    kestrel::LoadDictionary(ws, form, ui);
    const double seconds = bench::Seconds(start);
    std::printf("\"2 tables\" (%s): %.2f s, %zu objects, %zu columns loaded%s\n",
                fromSegmentHeaders ? "segment headers" : "full scan", seconds,
                ws.dictionary.sysObjects.size(), ws.dictionary.sysColumns.size(),
                ui.messages ? " (with messages)" : "");
  }
  std::printf("peak memory of the process: %ld MiB\n", PeakRssMiB());
  return 0;
}

// The whole-run export job on its own, with tables that report whatever a
// case needs: the questions, the file names, where a run stops, the closing
// words in each face's wording, and how far a cancelled run got.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "export/whole_run_export.h"
#include "i18n/test_temp_dir.h"
#include "stand_in_imp.h"

namespace kestrel {
namespace {

// Answers are taken in order across both kinds of question. The default answers Yes to "begin from
// ...?" and true to the dump-or-database question, which chooses dump files; false chooses the
// database. Each question's text is recorded in asked.
class RecordingPrompt : public ExportPrompt {
 public:
  std::deque<std::optional<bool>> answers = {true, true};  // begin; dump files
  std::optional<std::string> folder = "/out";
  std::vector<std::string> asked;
  std::vector<std::string> told;  // "!" before the closing words of a run that did its work

  // An absent answer here counts as No.
  bool askYesNo(const std::string& text) override {
    asked.push_back(text);
    return next().value_or(false);
  }
  // An absent answer passes through as a cancel.
  std::optional<bool> askYesNoOrCancel(const std::string& text) override {
    asked.push_back(text);
    return next();
  }
  // A nullopt folder stands for the folder dialog being backed out.
  std::optional<std::string> chooseFolder() override { return folder; }
  void tell(const std::string& text) override { told.push_back(text); }
  // The "!" lets a test tell the closing words of a run that did its work from the other messages.
  void tellDone(const std::string& text) override { told.push_back("!" + text); }

 private:
  // Backing out once the answers run out.
  std::optional<bool> next() {
    // Once the queue is empty every further question is backed out of.
    if (answers.empty()) return std::nullopt;
    const std::optional<bool> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A load into a connected database that ended as given.
TableLoadOutcome Loaded(bool completed, std::int64_t failedRows = 0, std::int64_t lostBlocks = 0,
                        std::string stopReason = "") {
  TableLoadOutcome load;
  load.completed = completed;
  load.failedRows = failedRows;
  load.lostBlocks = lostBlocks;
  load.stopReason = std::move(stopReason);
  return load;
}

// A load whose dialog was cancelled. The lost blocks it carries are not reported: table A's 4 lost
// blocks never reach the closing words.
TableLoadOutcome NotConnected(std::int64_t lostBlocks = 0) {
  TableLoadOutcome load = Loaded(false, 0, lostBlocks);
  load.connected = false;
  return load;
}

// Tables whose dumps and loads end as the case says; records what was asked of them.
class ScriptedTables : public WholeRunTables {
 public:
  std::vector<std::string> captions;
  // By default each dump is whole and written at the path it was given.
  std::function<DumpOutcome(std::size_t, const std::string&)> dumpAs = [](std::size_t,
                                                                          const std::string& path) {
    return DumpOutcome{DumpEnd::kWhole, path, "", 0};
  };
  std::function<TableLoadOutcome(std::size_t)> loadAs = [](std::size_t) { return Loaded(true); };
  // cancelRequested compares the number of recorded calls with this value. With 2, the cancel is
  // seen once two tables have been dumped or loaded.
  std::size_t cancelBefore = SIZE_MAX;  // the user cancels before this table
  std::optional<std::string> connect;
  std::vector<std::string> calls;

  std::size_t count() const override { return captions.size(); }
  std::string caption(std::size_t k) const override { return captions[k]; }
  DumpOutcome dump(std::size_t k, const std::string& path) override {
    calls.push_back("dump " + path);
    return dumpAs(k, path);
  }
  TableLoadOutcome load(std::size_t k) override {
    calls.push_back("load " + captions[k]);
    return loadAs(k);
  }
  bool cancelRequested() const override { return calls.size() >= cancelBefore; }
  std::optional<std::string> importConnect() const override { return connect; }
  // Only the table is recorded here; running the import tool is left to RunWholeExport.
  void importing(std::size_t k, const std::string&) override {
    calls.push_back("import " + captions[k]);
  }
};

WholeRunOptions WindowOptions() {
  WholeRunOptions options;
  // In order: the success words, the file-open error, the question's prefix and suffix ("begin
  // from " + "A" + " ?"), and the dump-or-database question.
  options.texts = {"success ", "file open error", "begin from ", " ?", "dump or database"};
  options.startTable = "A";
  options.quietWithoutTables = true;
  return options;
}

// Differs from the window's options in four flags: a refused file names its reason, an unlisted
// table is a problem, an import problem names the dump file, and a run with no tables is not
// quiet.
WholeRunOptions CommandLineOptions() {
  WholeRunOptions options = WindowOptions();
  options.dump.refusalNamesReason = true;
  options.unlistedTableIsProblem = true;
  options.importProblemNamesFile = true;
  options.quietWithoutTables = false;
  return options;
}

class WholeRunJob : public ::testing::Test {
 protected:
  test_util::TempDir dir_;
  EventLog log_{dir_.file("log")};
};

TEST_F(WholeRunJob, AsksFirstAndNamesEachFileOnce) {
  RecordingPrompt prompt;
  ScriptedTables tables;
  // "X/Y" and the name with a NUL both map to X_Y and collide with "X_Y". In order they get
  // X_Y.dmp, X_Y_2.dmp and X_Y_3.dmp, and the closing words name each renamed table with the
  // earlier file.
  tables.captions = {"A", "X/Y", "X_Y", std::string("X\0Y", 3)};
  EXPECT_EQ(RunWholeExport(prompt, tables, WindowOptions(), log_), WholeRunEnd::kDone);
  EXPECT_EQ(prompt.asked, (std::vector<std::string>{"begin from A ?", "dump or database"}));
  EXPECT_EQ(tables.calls, (std::vector<std::string>{"dump /out/A.dmp", "dump /out/X_Y.dmp",
                                                    "dump /out/X_Y_2.dmp", "dump /out/X_Y_3.dmp"}));
  ASSERT_EQ(prompt.told.size(), 1u);
  EXPECT_EQ(prompt.told[0],
            "!success \nX_Y: written to X_Y_2.dmp, as an earlier table of this run was written to "
            "X_Y.dmp\n" +
                tables.captions[3] +
                ": written to X_Y_3.dmp, as an earlier table of this run was written to X_Y.dmp");

  // No to beginning, backing out of the destination, no folder: no table is touched.
  struct Declined {
    std::deque<std::optional<bool>> answers;
    std::optional<std::string> folder;
  };
  // The three ways out, in order: No to beginning, backing out of the dump-or-database question,
  // and no folder chosen. Each must leave every table untouched and say nothing.
  for (const Declined& d : {Declined{{false}, "/out"}, Declined{{true, std::nullopt}, "/out"},
                            Declined{{true, true}, std::nullopt}}) {
    RecordingPrompt declined;
    declined.answers = d.answers;
    declined.folder = d.folder;
    ScriptedTables untouched;
    untouched.captions = {"A"};
    EXPECT_EQ(RunWholeExport(declined, untouched, WindowOptions(), log_), WholeRunEnd::kNotStarted);
    EXPECT_TRUE(untouched.calls.empty());
    EXPECT_TRUE(declined.told.empty());
  }
}

// Dumps that end in every way, in the window's and the command line's words.
TEST_F(WholeRunJob, DumpEndsInEachFacesWords) {
  struct Case {
    const char* name;
    std::vector<DumpEnd> ends;  // of tables A, B, C
    bool commandLine;
    WholeRunEnd end;
    std::vector<std::string> calls;
    std::vector<std::string> told;
  };
  const std::vector<std::string> all = {"dump /out/A.dmp", "dump /out/B.dmp", "dump /out/C.dmp"};
  const Case cases[] = {
      {"a table not read: the window told it already",
       {DumpEnd::kWhole, DumpEnd::kNotRead, DumpEnd::kWhole},
       false,
       WholeRunEnd::kDone,
       all,
       {"!success "}},
      {"a table not read: a problem on the command line",
       {DumpEnd::kWhole, DumpEnd::kNotRead, DumpEnd::kWhole},
       true,
       WholeRunEnd::kWithProblems,
       all,
       {"The export ended, but not every table is complete:\n"
        "B: its blocks could not be listed (see the log)"}},
      {"a refused file ends the run",
       {DumpEnd::kWhole, DumpEnd::kFileRefused},
       false,
       WholeRunEnd::kStopped,
       {all[0], all[1]},
       {"file open error"}},
      {"... with its reason on the command line",
       {DumpEnd::kWhole, DumpEnd::kFileRefused},
       true,
       WholeRunEnd::kStopped,
       {all[0], all[1]},
       {"file open error: no room"}},
      {"a write error ends the run",
       {DumpEnd::kWriteFailed},
       true,
       WholeRunEnd::kStopped,
       {all[0]},
       {"Export failed, the dump file is not usable: no room"}},
      {"an incomplete dump and lost blocks are problems",
       {DumpEnd::kIncomplete, DumpEnd::kWhole, DumpEnd::kWhole},
       false,
       WholeRunEnd::kWithProblems,
       all,
       {"The export ended, but not every table is complete:\nThe dump file /out/A.dmp is "
        "incomplete: reading the table stopped at a block that could not be read; it holds the "
        "rows read before that block\nA: 3 blocks could not be read (see the log)"}},
      {"a cancelled dump stops the run",
       {DumpEnd::kWhole, DumpEnd::kCancelled, DumpEnd::kWhole},
       false,
       WholeRunEnd::kCancelled,
       {all[0], all[1]},
       {"The export was cancelled at B: 1 of 3 tables were exported before it; the unfinished "
        "dump file of B was removed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrompt prompt;
    ScriptedTables tables;
    tables.captions = {"A", "B", "C"};
    // Only an incomplete dump reports lost blocks (3), which gives "A: 3 blocks could not be
    // read". "no room" is the reason the command line shows for a refused file or a write error.
    tables.dumpAs = [&c](std::size_t k, const std::string& path) {
      return DumpOutcome{c.ends.at(k), path, "no room", c.ends[k] == DumpEnd::kIncomplete ? 3 : 0};
    };
    const WholeRunOptions options = c.commandLine ? CommandLineOptions() : WindowOptions();
    EXPECT_EQ(RunWholeExport(prompt, tables, options, log_), c.end);
    EXPECT_EQ(tables.calls, c.calls);
    EXPECT_EQ(prompt.told, c.told);
  }
}

TEST_F(WholeRunJob, LoadsCountWhatWentWrongOnlyWhereTheyConnected) {
  RecordingPrompt prompt;
  // The second answer, false, chooses loading into the database, so load is called instead of
  // dump.
  prompt.answers = {true, false};  // the database
  ScriptedTables tables;
  tables.captions = {"A", "B", "C", "D", "E"};
  // A's cancelled dialog is not reported. B completed, yet its 1 lost block and 2 failed rows give
  // two lines, with "block" in the singular. C stopped without a reason ("see the log"), D with
  // one, and E was not listed.
  tables.loadAs = [](std::size_t k) {
    switch (k) {
      case 0:
        return NotConnected(4);  // its dialog cancelled
      case 1:
        return Loaded(true, 2, 1);
      case 2:
        return Loaded(false);
      case 3:
        return Loaded(false, 0, 0, "bad value");
      default: {
        TableLoadOutcome unlisted;
        unlisted.listed = false;
        return unlisted;
      }
    }
  };
  EXPECT_EQ(RunWholeExport(prompt, tables, WindowOptions(), log_), WholeRunEnd::kWithProblems);
  EXPECT_EQ(prompt.told,
            std::vector<std::string>{"The export ended, but not every table is complete:\n"
                                     "B: 1 block could not be read (see the log)\n"
                                     "B: 2 rows could not be inserted (see the log)\n"
                                     "C: the export did not complete (see the log)\n"
                                     "D: the export did not complete: bad value\n"
                                     "E: its blocks could not be listed (see the log)"});

  // Every dialog cancelled: nothing was exported and nothing is said.
  RecordingPrompt unconnected;
  unconnected.answers = {true, false};
  // When no table connected, the run ends as done and says nothing, not even the success words.
  tables.loadAs = [](std::size_t) { return NotConnected(); };
  EXPECT_EQ(RunWholeExport(unconnected, tables, WindowOptions(), log_), WholeRunEnd::kDone);
  EXPECT_TRUE(unconnected.told.empty());
}

TEST_F(WholeRunJob, CancelIsSeenBetweenTables) {
  RecordingPrompt prompt;
  prompt.answers = {true, false};
  ScriptedTables tables;
  tables.captions = {"A", "B", "C"};
  // After "load A" and "load B" the count reaches 2, so the cancel is seen before C. The words
  // count 2 of 3 tables and still list A's and B's problems.
  tables.cancelBefore = 2;
  tables.loadAs = [](std::size_t k) { return Loaded(k == 0, k == 0 ? 1 : 0); };
  EXPECT_EQ(RunWholeExport(prompt, tables, WindowOptions(), log_), WholeRunEnd::kCancelled);
  EXPECT_EQ(tables.calls, (std::vector<std::string>{"load A", "load B"}));
  EXPECT_EQ(prompt.told,
            std::vector<std::string>{"The export was cancelled at C: 2 of 3 tables were exported "
                                     "before it\nA: 1 rows could not be inserted (see the log)\n"
                                     "B: the export did not complete (see the log)"});
}

TEST_F(WholeRunJob, ImportToolRunsOncePerWrittenFileAndAFailureIsAProblem) {
  test_util::StandInImp imp;
  for (const bool commandLine : {false, true}) {
    SCOPED_TRACE(commandLine ? "command line" : "window");
    RecordingPrompt prompt;
    ScriptedTables tables;
    tables.captions = {"A", "B", "C"};
    // The blanks and line break around the connect string are dropped: the recorded userid is
    // "scott/tiger@orcl".
    tables.connect = " scott/tiger@orcl\n";
    // B is not read, so no import runs for it; A and C each get one run.
    tables.dumpAs = [](std::size_t k, const std::string& path) {
      return DumpOutcome{k == 1 ? DumpEnd::kNotRead : DumpEnd::kWhole, path, "", 0};
    };
    WholeRunOptions options = commandLine ? CommandLineOptions() : WindowOptions();
    // B's unread table is not a problem on either face here, so both faces end as done.
    options.unlistedTableIsProblem = false;
    EXPECT_EQ(RunWholeExport(prompt, tables, options, log_), WholeRunEnd::kDone);
    EXPECT_EQ(tables.calls, (std::vector<std::string>{"dump /out/A.dmp", "dump /out/B.dmp",
                                                      "dump /out/C.dmp", "import A", "import C"}));
    EXPECT_EQ(prompt.told, std::vector<std::string>{"!success "});
  }
  // Two faces with two written files each make four runs, A then C in each. Every parameter file
  // has mode 600 in a folder with mode 700. imp's exit status 5 and its output do not change the
  // success.
  const std::vector<std::string> runs = imp.parameterFiles();
  ASSERT_EQ(runs.size(), 4u) << imp.record();
  std::string expected;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    expected += test_util::StandInImp::Run(runs[k], "scott/tiger@orcl",
                                           k % 2 == 0 ? "/out/A.dmp" : "/out/C.dmp");
  }
  EXPECT_EQ(imp.record(), expected);

  // Without imp on PATH each file is a problem, named as each face names it.
  ::setenv("PATH", dir_.file("no-such-bin").c_str(), 1);
  for (const bool commandLine : {false, true}) {
    RecordingPrompt prompt;
    ScriptedTables tables;
    tables.captions = {"A"};
    tables.connect = "scott/tiger@orcl";
    const WholeRunOptions options = commandLine ? CommandLineOptions() : WindowOptions();
    EXPECT_EQ(RunWholeExport(prompt, tables, options, log_), WholeRunEnd::kWithProblems);
    ASSERT_EQ(prompt.told.size(), 1u);
    // The window names the table and the command line names the dump file.
    const std::string named = commandLine ? "\n/out/A.dmp: " : "\nA: ";
    EXPECT_NE(prompt.told[0].find(named + "the import tool was not run"), std::string::npos)
        << prompt.told[0];
    // The password from the connect string must not appear in the message.
    EXPECT_EQ(prompt.told[0].find("tiger"), std::string::npos);
  }
}

TEST_F(WholeRunJob, NoTablesIsQuietOnlyInTheWindow) {
  for (const bool commandLine : {false, true}) {
    RecordingPrompt prompt;
    ScriptedTables tables;
    const WholeRunOptions options = commandLine ? CommandLineOptions() : WindowOptions();
    // No tables: the window says nothing, and the command line still gives the success words.
    EXPECT_EQ(RunWholeExport(prompt, tables, options, log_), WholeRunEnd::kDone);
    EXPECT_EQ(prompt.told,
              commandLine ? std::vector<std::string>{"!success "} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kestrel

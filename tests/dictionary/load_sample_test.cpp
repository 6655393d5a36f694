// The whole "2 tables" run over the builder's sample database: every
// dictionary array, the NLS values, the ASSM flags of the user datafiles and
// the tree, in both block-list modes, both byte orders and two block sizes;
// then a table read through the tree, a missing PROPS$, and random damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "shell/load_dictionary.h"
#include "i18n/message_table.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_database.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

// Each test gets a fresh fixture. Tests that load once use ws_, form_ and ui_. Tests that loop
// build their own workspace, form and interaction inside the loop.
class LoadSampleTest : public ::testing::Test {
 protected:
  // The event log lives in the temporary folder. This works because dir_ is built before ws_.
  LoadSampleTest() : ws_(EventLog(dir_.file("log")), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
  }

  // The first path goes to Edit1 as the SYSTEM datafile and the rest to ListBox1. at(0) throws
  // std::out_of_range when the list is empty.
  void name(const std::vector<std::string>& paths) {
    form_.Edit1 = paths.at(0);
    form_.ListBox1.assign(paths.begin() + 1, paths.end());
  }

  // Returns the first child whose text matches exactly. When none matches, it records a non-fatal
  // failure and returns -1, so the test goes on to its next check rather than stopping here.
  NodeId child(NodeId node, const std::string& text) const {
    const ObjectTree& tree = form_.TreeView1;
    for (NodeId c : tree.Node(node).children) {
      if (tree.Node(c).text == text) return c;
    }
    ADD_FAILURE() << "no node " << text;
    return -1;
  }

  // dir_ must stay declared ahead of ws_. Members are built in declaration order, and the
  // constructor takes ws_'s log path from dir_.
  TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

// Four formats times two block-list modes give eight complete loads. Each load gets its own
// workspace, form and interaction, so nothing left by an earlier run can make a later one pass.
TEST_F(LoadSampleTest, LoadsTheWholeDictionary) {
  struct Format {
    std::uint32_t blockSize;
    bool bigEndian;
  };
  for (const Format format :
       {Format{8192, false}, Format{8192, true}, Format{4096, false}, Format{4096, true}}) {
    // The folder name carries the format, so the four samples never overwrite one another. For
    // example, 4096 with big-endian gives "4096be".
    const std::string folder =
        dir_.file(std::to_string(format.blockSize) + (format.bigEndian ? "be" : "le"));
    const oragen::WrittenDatabase sample =
        oragen::WriteSampleDatabase(folder, format.blockSize, format.bigEndian);
    const oragen::BuiltTable& emp = sample.database.table("SCOTT", "EMP");
    for (bool fromSegmentHeaders : {true, false}) {
      SCOPED_TRACE(std::to_string(format.blockSize) + (format.bigEndian ? " big" : " little") +
                   (fromSegmentHeaders ? " segment headers" : " full scan"));
      Workspace ws(EventLog(dir_.file("log")), Settings{});
      ws.messages = BuildEnglishMessages();
      MainFormModel form;
      ScriptedInteraction ui;
      CreateMainForm(ws, form, ui);
      form.Edit1 = sample.paths[0];
      form.ListBox1.assign(sample.paths.begin() + 1, sample.paths.end());
      // chkseghead picks the block-list mode: true reads the lists from segment headers, false
      // from a full scan, as the trace text names them.
      form.chkseghead = fromSegmentHeaders;
      LoadDictionary(ws, form, ui);

      // gtest evaluates the streamed text only when the expectation fails. So front() is reached
      // only when at least one message exists.
      EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
      const Dictionary& d = ws.dictionary;
      EXPECT_FALSE(d.sysColumns.empty());
      EXPECT_FALSE(d.sysTables.empty());
      EXPECT_FALSE(d.sysTablespaces.empty());
      EXPECT_FALSE(d.sysFiles.empty());
      EXPECT_FALSE(d.sysIndexes.empty());
      EXPECT_FALSE(d.sysObjects.empty());
      EXPECT_EQ(d.sysUsers.size(), 4u);
      EXPECT_EQ(d.sysProps.size(), 7u);
      // A nonzero propsObject shows that PROPS$ was located. The missing-PROPS$ test below expects
      // 0 here.
      EXPECT_NE(d.propsObject, 0);
      EXPECT_EQ(ws.nlsCharacterSet, "AL32UTF8");
      EXPECT_EQ(ws.nlsNcharCharacterSet, "AL16UTF16");
      EXPECT_EQ(ws.nlsRdbmsVersion, "11.2.0.4.0");
      // Label14 joins the RDBMS version and the character set with "|". With both values empty it
      // shows just "|", as the PROPS$ test checks.
      EXPECT_EQ(form.Label14, "11.2.0.4.0|AL32UTF8");
      // This is an ASSERT because the next two lines index the vector at 1 and 2.
      ASSERT_EQ(ws.files.dataFiles.size(), 3u);
      EXPECT_EQ(ws.files.dataFiles[1].assm, 1);  // USERS
      EXPECT_EQ(ws.files.dataFiles[2].assm, 0);  // EXAMPLE
      // A good load leaves dictionary mode off and the buttons enabled. The damage test below
      // checks the same pairing of dictionaryMode and Button2Enabled.
      EXPECT_FALSE(ws.dictionaryMode);
      EXPECT_TRUE(form.Button2Enabled && form.Button3Enabled && form.Button5Enabled &&
                  form.CheckBox2Enabled);

      ObjectTree& tree = form.TreeView1;
      std::vector<std::string> users;
      for (NodeId user : tree.Node(tree.Root()).children) users.push_back(tree.Node(user).text);
      // The user nodes come in alphabetical order.
      EXPECT_EQ(users, (std::vector<std::string>{"HR", "SCOTT", "SYS", "SYSTEM"}));

      // Down the tree to SCOTT.EMP and its rows.
      NodeId scott = -1;
      for (NodeId user : tree.Node(tree.Root()).children) {
        if (tree.Node(user).text == "SCOTT") scott = user;
      }
      ASSERT_GE(scott, 0);
      // Each node is clicked before its children are read. The first child of SCOTT is then taken
      // as the table group.
      TreeView1Click(d, tree, scott, false);
      const NodeId tables = tree.Node(scott).children.at(0);
      TreeView1Click(d, tree, tables, false);
      NodeId empNode = -1;
      for (NodeId object : tree.Node(tables).children) {
        if (tree.Node(object).text == "EMP") empNode = object;
      }
      ASSERT_GE(empNode, 0);
      // Selecting EMP reads the table through the tree. Edit2 must show the generator's row count,
      // and grid cell (1, 0) must hold the first column's name.
      TreeView1Change(ws, form, ui, empNode);
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_EQ(form.Edit2, std::to_string(emp.rowCount));
      EXPECT_EQ(form.StringGrid1.Cell(1, 0), "EMPNO");
    }
  }
}

// Reading an index-organized table leaves the workspace in its index-block
// mode; the next "2 tables" must start from a clean reading state, or the
// dictionary tables' blocks are looked for among index blocks.
TEST_F(LoadSampleTest, ASecondRunAfterAnIndexOrganizedTableLoadsTheDictionaryAgain) {
  const auto sample = oragen::WriteSampleDatabase(dir_.dir());
  // The full scan runs first here, the reverse of the order in the test above.
  for (bool fromSegmentHeaders : {false, true}) {
    SCOPED_TRACE(fromSegmentHeaders ? "segment headers" : "full scan");
    name(sample.paths);
    form_.chkseghead = fromSegmentHeaders;
    LoadDictionary(ws_, form_, ui_);
    ObjectTree& tree = form_.TreeView1;
    const NodeId hr = child(tree.Root(), "HR");
    TreeView1Click(ws_.dictionary, tree, hr, false);
    const NodeId tables = child(hr, "TABLE");
    TreeView1Click(ws_.dictionary, tree, tables, false);
    // The two ASSERTs that follow confirm the workspace really reached index-block state with a
    // block list. Without them, a clean second load would prove nothing.
    TreeView1Change(ws_, form_, ui_, child(tables, "COUNTRIES_IOT"));
    ASSERT_TRUE(ws_.table.indexOrganized);
    ASSERT_FALSE(ws_.blockList.empty());

    // The second load runs on the same workspace, form and interaction, with nothing reset between
    // the loads.
    LoadDictionary(ws_, form_, ui_);
    EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
    EXPECT_FALSE(ws_.table.indexOrganized);
    EXPECT_EQ(ws_.dictionary.sysUsers.size(), 4u);
    // There are still four user nodes, not eight, so the tree is refilled rather than appended to.
    EXPECT_EQ(tree.Node(tree.Root()).children.size(), 4u);
  }
}

TEST_F(LoadSampleTest, WithoutPropsTheRunEndsWithEmptyNlsValues) {
  const auto sample = oragen::WriteSampleDatabase(dir_.dir());
  // Rename every "PROPS$" of the SYSTEM datafile, then mend the checksums.
  const std::string& system = sample.paths[0];
  const std::uint64_t size = oragen::FileSize(system);
  // The file is read once. Offsets found in this copy stay valid because each edit changes one
  // byte in place and never shifts the others.
  const auto bytes = oragen::ReadFileBytes(system, 0, static_cast<std::size_t>(size));
  const std::string needle = "PROPS$";
  // Each new search starts at at + 1, so every occurrence in the file is found, whichever block it
  // lies in.
  for (auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
       at != bytes.end(); at = std::search(at + 1, bytes.end(), needle.begin(), needle.end())) {
    const auto offset = static_cast<std::uint64_t>(at - bytes.begin());
    // offset + 4 is the "S" of "PROPS$". XOR with 'S' ^ 'X' turns it into 'X', so the name reads
    // "PROPX$".
    oragen::FlipFileByte(system, offset + 4, 'S' ^ 'X');
    // Recomputes the checksum of the block holding the occurrence. For example, offset 20000 lies
    // in block 20000 / 8192 = 2. The block then still passes its check, and only the name differs.
    oragen::FixFileBlockChecksum(system, 8192, static_cast<std::uint32_t>(offset / 8192));
  }
  for (bool fromSegmentHeaders : {true, false}) {
    SCOPED_TRACE(fromSegmentHeaders ? "segment headers" : "full scan");
    name(sample.paths);
    form_.chkseghead = fromSegmentHeaders;
    // Both passes reload on the shared ws_, so the second pass also checks the state the first one
    // left behind.
    LoadDictionary(ws_, form_, ui_);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(ws_.dictionary.propsObject, 0);
    EXPECT_TRUE(ws_.dictionary.sysProps.empty());
    EXPECT_EQ(ws_.dictionary.sysUsers.size(), 4u);  // not read a second time
    EXPECT_EQ(form_.Label14, "|");
    EXPECT_FALSE(ws_.dictionaryMode);
    EXPECT_EQ(form_.TreeView1.Node(form_.TreeView1.Root()).children.size(), 4u);
  }
}

// Random bytes of the SYSTEM datafile's formatted blocks overwritten (the
// checksums mended half the time, so the damage reaches the row walkers): the
// whole run must end, with or without a message, and leave a usable state.
TEST_F(LoadSampleTest, RandomDamageToTheSystemDatafileNeverCrashesTheLoad) {
  const auto sample = oragen::WriteSampleDatabase(dir_.file("clean"));
  const std::string& clean = sample.paths[0];
  const std::uint32_t blockSize = 8192;
  const auto original =
      oragen::ReadFileBytes(clean, 0, static_cast<std::size_t>(oragen::FileSize(clean)));
  std::vector<std::uint32_t> formatted;
  // A block counts as formatted when any of its bytes is nonzero. All-zero blocks are never picked
  // for damage.
  for (std::size_t b = 0; b * blockSize < original.size(); ++b) {
    const auto first = original.begin() + static_cast<std::ptrdiff_t>(b * blockSize);
    if (std::any_of(first, first + blockSize, [](std::uint8_t v) { return v != 0; })) {
      formatted.push_back(static_cast<std::uint32_t>(b));
    }
  }
  // The damaged copy takes the SYSTEM file's place in Edit1, while the user datafiles from the
  // clean sample stay as written.
  const std::string damaged = dir_.file("clean/damaged.dbf");
  // Fixed seeds make every run repeatable, and the trace names the seed of a failing one.
  for (std::uint32_t seed = 1; seed <= 32; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Each seed starts from a fresh copy, so damage never builds up from one seed to the next.
    std::filesystem::copy_file(clean, damaged, std::filesystem::copy_options::overwrite_existing);
    // Each seed makes between 1 and 40 single-byte edits.
    const int edits = 1 + static_cast<int>(random() % 40);
    for (int e = 0; e < edits; ++e) {
      const std::uint32_t block = formatted[random() % formatted.size()];
      // For example, block 3 with a draw of 100 gives offset 3 * 8192 + 100 = 24676.
      const std::uint64_t offset = std::uint64_t{block} * blockSize + random() % blockSize;
      oragen::SetFileBytes(damaged, offset,
                           std::vector<std::uint8_t>{static_cast<std::uint8_t>(random())});
      // On odd draws the checksum is mended, so the damage gets past the block check to the code
      // that walks rows.
      if (random() % 2) oragen::FixFileBlockChecksum(damaged, blockSize, block);
    }
    Workspace ws(EventLog(dir_.file("log")), Settings{});
    ws.messages = BuildEnglishMessages();
    MainFormModel form;
    ScriptedInteraction ui;
    CreateMainForm(ws, form, ui);
    form.Edit1 = damaged;
    form.ListBox1.assign(sample.paths.begin() + 1, sample.paths.end());
    // Even seeds use segment headers and odd seeds use a full scan, so both modes meet damage.
    form.chkseghead = seed % 2 == 0;
    LoadDictionary(ws, form, ui);
    // Whatever the outcome, dictionaryMode must be true exactly when Button2 is disabled.
    EXPECT_EQ(ws.dictionaryMode, form.Button2Enabled == false);
    if (!ws.dictionaryMode) {
      // When the load leaves dictionary mode, the tree must hold one node per user that was
      // loaded.
      EXPECT_EQ(form.TreeView1.Node(form.TreeView1.Root()).children.size(),
                ws.dictionary.sysUsers.size());
    }
  }
}

// A dictionary table whose block is not where its extent map says (a stray
// copy with another address) loads without that block's rows, and the loss is
// in the status line and the log instead of passing silently.
TEST_F(LoadSampleTest, ADictionaryBlockLostIsShownInTheStatusLine) {
  const oragen::WrittenDatabase sample = oragen::WriteSampleDatabase(dir_.file("sample"));
  const oragen::BuiltTable& objects = sample.database.table("SYS", "OBJ$");
  const std::string& system = sample.paths[0];
  const std::uint32_t blockSize = 8192;
  // OBJ$'s first data block: the first block after its segment header whose
  // data object number is OBJ$'s.
  std::uint32_t victim = 0;
  // victim == 0 means "not found yet". The search starts above the segment header, so 0 is never a
  // real result. The size ASSERT below stops the loop at the end of the file.
  for (std::uint32_t b = objects.headerBlock + 1; victim == 0; ++b) {
    const auto header = oragen::ReadFileBytes(system, std::uint64_t{b} * blockSize, 28);
    ASSERT_EQ(header.size(), 28u);
    // Bytes 24 to 27 are read as a little-endian number. Byte 27 is cast before the shift by 24
    // because the promoted int would otherwise shift into its sign bit.
    const std::uint32_t object = header[24] | header[25] << 8 | header[26] << 16 |
                                 static_cast<std::uint32_t>(header[27]) << 24;
    // The first block after the header whose first byte is 6 and whose number at 24 matches OBJ$'s
    // data object number is chosen.
    if (header[0] == 6 && object == static_cast<std::uint32_t>(*objects.dataObjNo)) victim = b;
  }
  // Writes a value built from victim + 1 at offset 4 of the block, little-endian, so the address
  // the block carries no longer names its own position.
  oragen::SetFileU32(system, std::uint64_t{victim} * blockSize + 4, 0x00400000u | (victim + 1),
                     oragen::Endian::kLittle);
  // The checksum is mended so the address mismatch is what the load meets. The report's
  // wrongAddress field then counts it.
  oragen::FixFileBlockChecksum(system, blockSize, victim);
  name(sample.paths);
  LoadDictionary(ws_, form_, ui_);
  ASSERT_FALSE(ws_.dictionaryMode);
  // The status line names the table and the number of blocks lost.
  EXPECT_EQ(form_.Label9, "dictionary incomplete: SYS.OBJ$: 1 block could not be read");
  const auto lost =
      std::find_if(ws_.finishedReports.begin(), ws_.finishedReports.end(),
                   [](const ReadReport& report) { return report.table == "SYS.OBJ$"; });
  ASSERT_NE(lost, ws_.finishedReports.end());
  EXPECT_EQ(lost->wrongAddress, 1);
}

}  // namespace
}  // namespace kestrel

// kestrel-cli walk-block run as a user would, on blocks the builder wrote:
// rows as text, dump records in hex, the options that shape the walk, the
// log line, and the exit status of blocks that cannot be read and bad usage.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_runner.h"
#include "log/event_log.h"
#include "oragen/block_layout.h"
#include "oragen/datafile_image.h"
#include "oragen/file_surgery.h"
#include "oragen/row_blocks.h"

namespace {

namespace fs = std::filesystem;
using oragen::Ascii;
using oragen::Null;
using oragen::Raw;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;

using kestrel::cli_test::ReadText;

class CliWalkBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in the buffer itself, so it gets pattern.data(). dir_ is set
    // only after it succeeds, and the ASSERT stops SetUp when creation fails.
    std::string pattern = (fs::temp_directory_path() / "kestrel-walk-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the CLI through the shell with KESTREL_LOG_DIR set for that one command, so the log lands
  // under dir_/log, where OptionsShapeTheWalk reads it. Each call overwrites dir_/stderr.txt. The
  // arguments are pasted into the command line unquoted, so callers must quote paths themselves,
  // as writeFile does.
  CommandRun walk(const std::string& arguments) {
    return kestrel::cli_test::RunCommand("KESTREL_LOG_DIR=" + Quote((dir_ / "log").string()) + " " +
                                             KESTREL_CLI_PATH + " walk-block " + arguments,
                                         dir_ / "stderr.txt");
  }

  // Block 2: a heap block; block 3: a cluster block; block 4: an index leaf.
  std::string writeFile(std::uint32_t blockSize, bool bigEndian, bool assm) {
    // Five blocks, so that blocks 2 to 4 exist. Block 1 is the one the identity test expects to be
    // reported as space management.
    oragen::DatafileLayout design;
    design.blockSize = blockSize;
    design.bigEndian = bigEndian;
    design.assm = assm;
    design.blockCount = 5;
    oragen::DatafileImage image(design);
    oragen::HeapBlockLayout heap;
    heap.dataObject = 4711;
    heap.itlCount = 3;
    // One table with three rows. The deleted middle row is left out of the default walk, so two
    // lines come out. The third row has three values against four column items, which gives its
    // trailing <NULL>.
    heap.tables = {{oragen::WholeRow({Raw({0xC1, 0x02}), Null(), Ascii("AB"), Null()}),
                    oragen::DeletedRow({Raw({0xC1, 0x03})}),
                    oragen::WholeRow({Raw({0xC1, 0x0B, 0x1F}), Ascii("x"), Ascii("yz")})}};
    oragen::PutHeapBlock(image, 2, heap);
    oragen::HeapBlockLayout cluster;
    // The cluster block has three tables. The --table-index cases show index 1 giving "one" and
    // index 2 giving "two", while index 3 lies past them. The 7 printed beside each value belongs
    // to neither cluster row, so it comes from the key row in the first table.
    cluster.tables = {{oragen::KeyRow({Raw({0xC1, 0x08})})},
                      {oragen::ClusterRow(0, {Ascii("one")})},
                      {oragen::ClusterRow(0, {Ascii("two")})}};
    oragen::PutHeapBlock(image, 3, cluster);
    oragen::IotLeafLayout leaf;
    // An index-organized leaf entry with a key and a one-value row. The --iot case prints the key
    // first and then "leaf".
    leaf.rows = {{{Raw({0xC1, 0x02})}, oragen::WholeRow({Ascii("leaf")})}};
    oragen::PutIotLeafBlock(image, 4, leaf);
    const std::string path = (dir_ / "blocks.dbf").string();
    image.writeTo(path);
    // The path is returned quoted, ready for walk. Every call writes the same blocks.dbf,
    // replacing the previous one.
    return Quote(path);
  }

  fs::path dir_;
};

TEST_F(CliWalkBlock, PrintsRowsInEveryFormat) {
  for (std::uint32_t blockSize : {2048u, 4096u, 8192u, 16384u}) {
    for (bool bigEndian : {false, true}) {
      // assm follows bigEndian, so each block size is tried as little-endian MSSM and as
      // big-endian ASSM.
      const bool assm = bigEndian;
      SCOPED_TRACE(std::to_string(blockSize) + (bigEndian ? " big-endian ASSM" : " MSSM"));
      const std::string file = writeFile(blockSize, bigEndian, assm);
      // The walk is told the block size, byte order and ASSM explicitly, and these must match how
      // writeFile built the file.
      const std::string options = "--block-size " + std::to_string(blockSize) +
                                  (bigEndian ? " --big-endian" : "") + (assm ? " --assm" : "");
      const CommandRun rows = walk(options + " --columns 2,1:1,1,2 " + file + " 2");
      EXPECT_EQ(rows.exitCode, 0) << rows.err;
      // The expected text is the same for every size and byte order. The deleted row is skipped,
      // and the shorter last row is padded with <NULL>.
      EXPECT_EQ(rows.out, "1\t<NULL>\tAB\t<NULL>\n10.3\tx\tyz\t<NULL>\n");
    }
  }
}

TEST_F(CliWalkBlock, OptionsShapeTheWalk) {
  // All cases read one big-endian MSSM file, built once.
  const std::string file = writeFile(4096, true, false);
  const std::string base = "--block-size 4096 --big-endian ";
  // With --columns 1@3,23@1 the output pairs the row's third value (AB, yz) with its first value
  // printed as hex bytes. With --dump-records the row's stored bytes (C102, the ASCII of AB)
  // appear inside each hex record. A table index past the block's tables prints nothing and still
  // exits 0.
  struct Case {
    const char* name;
    std::string arguments;
    std::string out;
  } cases[] = {
      {"SEGCOL# chosen per column", "--columns 1@3,23@1 " + file + " 2", "AB\tC102\nyz\tC10B1F\n"},
      {"dump records in hex", "--dump-records --columns 2,112,1,1 " + file + " 2",
       "0200C102FEFF02004142FEFF0000\n0300C10B1FFEFF0200797AFEFF0000\n"},
      {"cluster table 1", "--table-index 1 --columns 2,1 " + file + " 3", "7\tone\n"},
      {"cluster table 2", "--table-index 2 --columns 2,1 " + file + " 3", "7\ttwo\n"},
      {"cluster table 3 is not in the block", "--table-index 3 --columns 2,1 " + file + " 3", ""},
      {"index-organized leaf", "--iot --columns 2,1 " + file + " 4", "1\tleaf\n"},
  };
  // Every run writes to the same log directory, so the log read afterwards gathers lines from all
  // six runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = walk(base + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  // The log file name is derived from the current local date, so the file is looked up after the
  // runs, using LocalDateTime::Now.
  const std::string log =
      ReadText(kestrel::LogFilePath((dir_ / "log").string(), kestrel::LocalDateTime::Now()));
  // The text searched for carries 4711, the data object that writeFile set on block 2, which the
  // first two cases walk.
  EXPECT_NE(log.find("4711data page2file Id1kdbtnrow3"), std::string::npos)
      << "the file by its number: " << log;
}

// A block that is not what it says (a space block, another address, another
// data object than the one asked for) is named on stderr with the reason and
// what it carries, and the walk exits 1; --any-address reads a block cut out
// of its file anyway, saying where it came from.
TEST_F(CliWalkBlock, IdentityIsCheckedAndToldOnStderr) {
  const std::string file = writeFile(4096, true, false);
  // writeFile returns the quoted path. This bare one is what the file surgery needs and what
  // stderr names.
  const std::string path = (dir_ / "blocks.dbf").string();
  // Block 2's address (bytes 4-7) made to name block 9 of file 1.
  oragen::SetFileU32(path, 2 * 4096 + 4, oragen::layout::Rdba(1, 9), oragen::Endian::kBig);
  // The address edit would leave block 2's stored checksum stale. Recomputing it leaves the block
  // differing from a correct one only in its address.
  oragen::FixFileBlockChecksum(path, 4096, 2);
  // These are the same columns as in PrintsRowsInEveryFormat, so the "read anyway" case expects
  // those same two lines.
  const std::string base = "--block-size 4096 --big-endian --columns 2,1:1,1,2 ";
  // Block 3's cluster layout never sets a data object, so the reply to --data-object 99 reports
  // data object 0. --any-address turns the exit-1 address case into exit 0, with a note on stderr.
  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {"the file header block", base + file + " 1", 1, "",
       "block 1 of " + path + ": space management; it carries file 1 block 1"},
      {"a block cut out of another place", base + file + " 2", 1, "",
       "block 2 of " + path + ": wrong address; it carries file 1 block 9, data object 4711"},
      {"read anyway", "--any-address " + base + file + " 2", 0,
       "1\t<NULL>\tAB\t<NULL>\n10.3\tx\tyz\t<NULL>\n",
       "block 2 of " + path + " carries file 1 block 9, data object 4711, type 6; read anyway"},
      {"another data object than asked for", "--data-object 99 " + base + file + " 3", 1, "",
       "block 3 of " + path + ": another object's; it carries file 1 block 3, data object 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = walk(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    // stderr is matched by substring, so further lines around the reason do not matter.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

// A row chained out of the walked block into a neighbour datafile, and a
// deleted row: --file follows the chain, --deleted gives the deleted row.
// Piece layout (nrid after the header, high byte first; N/P on a split
// value) as docs/format/row-pieces.md gives it from [DUMP S3].
TEST_F(CliWalkBlock, NeighbourFilesAndDeletedRows) {
  std::vector<std::string> paths;
  // Each iteration builds the same split row. File 3 keeps the head piece and file 4 keeps the
  // following piece.
  for (std::uint32_t fileNo : {3u, 4u}) {
    oragen::DatafileLayout design;
    design.blockSize = 2048;
    design.fileNo = fileNo;
    design.blockCount = 4;
    oragen::DatafileImage image(design);
    oragen::HeapBlockLayout heap;
    heap.dataObject = 4711;
    auto pieces = oragen::SplitRow({Raw({0xC1, 0x02}), Ascii("abcdefgh")}, 6);
    // The head goes in this file's block 2, slot 1, and links on to file 4 block 2 slot 0. These
    // are the same places the broken-chain message names. design.rdba uses this iteration's
    // fileNo.
    oragen::LinkPieces(pieces, {{design.rdba(2), 1}, {oragen::layout::Rdba(4, 2), 0}});
    if (fileNo == 3) {
      // Slot 0 holds the deleted row and slot 1 holds the head, which matches the slot given to
      // LinkPieces.
      heap.tables = {{oragen::DeletedRow({Raw({0xC1, 0x03}), Ascii("old")}), pieces[0]}};
    } else {
      heap.tables = {{pieces[1]}};
    }
    oragen::PutHeapBlock(image, 2, heap);
    paths.push_back((dir_ / ("f" + std::to_string(fileNo) + ".dbf")).string());
    image.writeTo(paths.back());
  }
  const std::string base = "--block-size 2048 --columns 2,1 ";
  // --file opens f4.dbf beside the walked file, so the chain's step into file 4 can be read.
  const std::string neighbour = "--file " + Quote(paths[1]) + " ";
  // Without the neighbour the walk still exits 0 and prints the lost value in place. With it, the
  // dump shows all eight bytes of abcdefgh joined in one value. --deleted prints only the deleted
  // row.
  struct Case {
    const char* name;
    std::string arguments;
    std::string out;
  } cases[] = {
      {"chain cut at the file's edge: the cut value is lost",
       base,
       "1\t<lost: row chain broken after the head at file 3 block 2 slot 1: file 4 block 2 slot "
       "0: file 4 is not open>\n"},
      {"chain followed into the neighbour", base + neighbour, "1\tabcdefgh\n"},
      {"the joined value in a dump record", base + neighbour + "--dump-records ",
       "0200C10208006162636465666768"
       "0000\n"},
      {"deleted rows instead of live ones", base + neighbour + "--deleted ", "2\told\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case walks block 2 of f3.dbf. Only the options before it differ.
    const CommandRun run = walk(c.arguments + Quote(paths[0]) + " 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(CliWalkBlock, UnreadableBlocksAndBadUsage) {
  const std::string file = writeFile(2048, false, false);
  // Five 2048-byte blocks are cut to 4 * 2048 + 100 bytes. That keeps blocks 0 to 3 whole and only
  // 100 bytes of block 4.
  fs::resize_file(dir_ / "blocks.dbf", 4 * 2048 + 100);
  // Exit 1 marks input that cannot be read (a partial block, a block past the end, a missing
  // file). Exit 2 marks bad usage, such as a column list that does not parse, no columns, a block
  // size of 1000, no block number, or an unknown option.
  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
  } cases[] = {
      {"block held only in part", "--block-size 2048 --columns 2 " + file + " 4", 1},
      {"block past the end", "--block-size 2048 --columns 2 " + file + " 9", 1},
      {"missing file", "--block-size 2048 --columns 2 " + Quote((dir_ / "none").string()) + " 2",
       1},
      {"bad column list", "--block-size 2048 --columns 2,x " + file + " 2", 2},
      {"empty column item", "--block-size 2048 --columns 2,,1 " + file + " 2", 2},
      {"no columns", "--block-size 2048 " + file + " 2", 2},
      {"bad block size", "--block-size 1000 --columns 2 " + file + " 2", 2},
      {"no block number", "--block-size 2048 --columns 2 " + file, 2},
      {"unknown option", "--block-size 2048 --columns 2 --system x " + file + " 2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = walk(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_TRUE(run.out.empty());
    // Every failure case prints nothing on stdout and something on stderr.
    EXPECT_FALSE(run.err.empty());
  }
}

}  // namespace

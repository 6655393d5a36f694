// The sample database read back with the core's own pieces, no loader: the
// probe and bootstrap search, extent maps, and the row walkers with the
// built-in COL$ definition and definitions made from the COL$ rows read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "datafile/segment_header.h"
#include "dictionary/dictionary_records.h"
#include "engine/dictionary_rows.h"
#include "oragen/sample_database.h"
#include "rows/row_sink.h"
#include "rows/row_walker.h"
#include "value_rows.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;

// Collects rows passed in as grid rows and as dictionary rows into one list, in arrival order, and
// drops dump records.
struct GridSink : RowSink {
  std::vector<DecodedRow> rows;
  void addGridRow(const DecodedRow& row) override { rows.push_back(row); }
  void storeDictionaryRow(std::int32_t, const DecodedRow& row) override { rows.push_back(row); }
  void appendDumpRecord(Bytes) override {}
};

// The sample's files opened as the loader opens them in segment-header mode.
class SampleReader {
 public:
  // paths[0] is opened as the system file and the rest as user files, in order. After probing,
  // each user file's assm flag is set from userAssm, which needs one entry per user file.
  SampleReader(const oragen::WrittenDatabase& written, const std::vector<bool>& userAssm) {
    files_ = datafile_test::OpenFiles(written.paths[0],
                                      {written.paths.begin() + 1, written.paths.end()});
    ProbeFileHeaders(files_);
    for (std::size_t i = 1; i < files_.dataFiles.size(); ++i) {
      files_.dataFiles[i].assm = userAssm[i - 1] ? 1 : 0;
    }
  }

  DatafileSet& files() { return files_; }

  // Every row of one table of the segment of data object dataObject whose
  // header is at (fileNo, blockNo).
  std::vector<DecodedRow> readSegment(std::int32_t fileNo, std::int64_t blockNo,
                                      std::int32_t dataObject,
                                      const std::vector<Trdsyscolumns>& columns,
                                      std::int32_t tableIndex, bool iot = false) {
    std::vector<Extent> extents;
    // The extent list comes from the segment header's map and must read with status 0.
    EXPECT_EQ(ReadSegmentExtents(files_, fileNo, blockNo, extents), 0);
    GridSink sink;
    WalkContext context;
    context.files = &files_;
    context.columns = columns;
    context.decode.order = files_.order();
    context.sink = &sink;
    // Each block of each extent is walked in map order. The walker receives the data object and
    // table index to pick the rows.
    for (const Extent& extent : extents) {
      for (std::uint32_t b = 0; b < extent.length; ++b) {
        // The walkers address a block by its position across all files, not by file and block.
        const std::int64_t index = globalIndex(extent.fileNo, extent.firstBlock + b);
        if (iot) {
          ReadIotBlockRows(context, 0, dataObject, index, tableIndex);
        } else {
          ReadTableBlockRows(context, 0, dataObject, index, tableIndex);
        }
      }
    }
    return sink.rows;
  }

 private:
  // Sums blockCount over the files before the match, in dataFiles order; with a 64-block file
  // first, block 10 of the next file is index 74. An unknown file records a test failure and
  // returns 0.
  std::int64_t globalIndex(std::int32_t fileNo, std::int64_t blockNo) const {
    std::int64_t base = 0;
    for (const Trddatafile& file : files_.dataFiles) {
      if (file.fileNo == fileNo) return base + blockNo;
      base += file.blockCount;
    }
    ADD_FAILURE() << "no file " << fileNo;
    return 0;
  }

  DatafileSet files_;
};

struct Layout {
  const char* name;
  std::uint32_t blockSize;
  bool bigEndian;
  bool systemAssm;
};

// Both byte orders and both SYSTEM space managements, at 8K and at 2K.
const Layout kLayouts[] = {
    {"8K little-endian MSSM SYSTEM", 8192, false, false},
    {"8K big-endian ASSM SYSTEM", 8192, true, true},
    {"2K big-endian MSSM SYSTEM", 2048, true, false},
    {"2K little-endian ASSM SYSTEM", 2048, false, true},
};

// Linear search of the TAB$ rows read so far; returns nullptr when the object has none.
const TrdTAB* FindTable(const Dictionary& dictionary, std::int32_t objNo) {
  for (const TrdTAB& t : dictionary.sysTables) {
    if (t.objNo == objNo) return &t;
  }
  return nullptr;
}

TEST(SampleDictionary, ReadsBackThroughTheBootstrapClusterInEveryLayout) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    TempDir dir;
    const auto written = oragen::WriteSampleDatabase(dir.dir(), layout.blockSize, layout.bigEndian,
                                                     layout.systemAssm);
    // The first user file is read as ASSM and the second is not.
    SampleReader reader(written, {true, false});
    DatafileSet& files = reader.files();
    EXPECT_EQ(files.dataFiles[0].assm, layout.systemAssm ? 1 : 0);
    const auto bootstrap = FindBootstrapSegmentHeader(files);
    ASSERT_TRUE(bootstrap.has_value());
    // The search must land on the block the builder recorded.
    EXPECT_EQ(*bootstrap, written.database.bootstrapHeaderBlock);

    // COL$ with the built-in definition: table 5 of the bootstrap cluster.
    Dictionary dictionary;
    // The order matters. COL$ comes first because every later definition is built from its rows,
    // and TAB$ comes next because its rows locate OBJ$ and the user tables.
    for (const DecodedRow& row :
         reader.readSegment(1, *bootstrap, 2, BuiltInColDollarColumns(), 5)) {
      StoreDictionaryRow(dictionary, kObjCol, row);
    }
    const oragen::BuiltTable& emp = written.database.table("SCOTT", "EMP");
    const std::vector<Trdsyscolumns> empColumns = LoadColumnDefinitions(dictionary, emp.objNo);
    std::vector<std::string> names;
    std::vector<std::int32_t> types;
    for (const Trdsyscolumns& c : empColumns) {
      names.push_back(c.name);
      types.push_back(c.typeNo);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL",
                                               "COMM", "DEPTNO"}));
    EXPECT_EQ(types, (std::vector<std::int32_t>{2, 1, 1, 2, 12, 2, 2, 2}));
    // This ASSERT guards the [5] and [1] indexing below; the checks above are only EXPECTs.
    ASSERT_EQ(empColumns.size(), 8u);
    EXPECT_EQ(empColumns[5].precisionNo, 7);
    EXPECT_EQ(empColumns[5].scale, 2);
    EXPECT_EQ(empColumns[1].charsetId, 873);
    EXPECT_EQ(empColumns[1].spare3, 10);
    // COL$ describes itself with its stored order: DEFAULT$ last, SPARE6 14th.
    const auto colColumns = LoadColumnDefinitions(dictionary, kObjCol);
    EXPECT_EQ(colColumns.size(), 24u);
    std::vector<Trdsyscolumns> described;
    for (const Trdsyscolumns& c : dictionary.sysColumns) {
      if (c.objNo == kObjCol) described.push_back(c);
    }
    // Sorting by stored segment column order puts the 14th stored column at index 13.
    SortColumnsBySegcol(described);
    ASSERT_EQ(described.size(), 24u);
    EXPECT_EQ(described[13].name, "SPARE6");
    EXPECT_EQ(described[23].name, "DEFAULT$");
    EXPECT_EQ(described[23].typeNo, 8);

    // TAB$ (table 1) with definitions from the COL$ rows just read.
    const auto tabColumns = LoadColumnDefinitions(dictionary, kObjTab);
    ASSERT_EQ(tabColumns.size(), 37u);
    // TAB$ is table 1 of the same bootstrap cluster segment, data object 2.
    for (const DecodedRow& row : reader.readSegment(1, *bootstrap, 2, tabColumns, 1)) {
      StoreDictionaryRow(dictionary, kObjTab, row);
    }
    const TrdTAB* empTab = FindTable(dictionary, emp.objNo);
    ASSERT_NE(empTab, nullptr);
    EXPECT_EQ(empTab->dataObjNo, emp.objNo);
    EXPECT_EQ(empTab->headerFile, 4);
    // A plain heap table carries no cluster table number, so its rows are read as table 0.
    EXPECT_EQ(empTab->clusterTableNo, kMissingNumber);
    const auto empRows = reader.readSegment(empTab->headerFile, empTab->headerBlock,
                                            empTab->dataObjNo, empColumns, 0);
    ASSERT_EQ(empRows.size(), 14u);
    EXPECT_EQ(test_util::DisplayRow(empRows[0]), (std::vector<std::string>{"7369", "SMITH", "CLERK", "7902", "1980-12-17 00:00:00",
                                      "800", "<NULL>", "20"}));
    // Index 8 is the ninth row, and column 3 is MGR.
    EXPECT_TRUE(empRows[8][3].isNull());  // KING has no manager

    // Clustered and index-organized user tables through their TAB$ rows.
    const oragen::BuiltTable& clEmp = written.database.table("HR", "CL_EMP");
    const TrdTAB* clEmpTab = FindTable(dictionary, clEmp.objNo);
    ASSERT_NE(clEmpTab, nullptr);
    EXPECT_EQ(clEmpTab->clusterTableNo, 2);
    const auto clEmpRows = reader.readSegment(
        clEmpTab->headerFile, clEmpTab->headerBlock, clEmpTab->dataObjNo,
        LoadColumnDefinitions(dictionary, clEmp.objNo), clEmpTab->clusterTableNo);
    ASSERT_EQ(clEmpRows.size(), 6u);
    EXPECT_EQ(test_util::DisplayRow(clEmpRows[1]), (std::vector<std::string>{"20", "201", "Hartstein", "13000"}));
    const TrdTAB* iotTab =
        FindTable(dictionary, written.database.table("HR", "COUNTRIES_IOT").objNo);
    ASSERT_NE(iotTab, nullptr);
    // The index-organized table's TAB$ row carries no data object number.
    EXPECT_EQ(iotTab->dataObjNo, kMissingNumber);

    // OBJ$, a heap table, names PROPS$ and the dropped table.
    const TrdTAB* objTab = FindTable(dictionary, kObjObj);
    ASSERT_NE(objTab, nullptr);
    for (const DecodedRow& row :
         reader.readSegment(objTab->headerFile, objTab->headerBlock, objTab->dataObjNo,
                            LoadColumnDefinitions(dictionary, kObjObj), 0)) {
      StoreDictionaryRow(dictionary, kObjObj, row);
    }
    const auto& objects = dictionary.sysObjects;
    const auto props = std::find_if(objects.begin(), objects.end(),
                                    [](const Trdsysobjects& o) { return o.name == "PROPS$"; });
    ASSERT_NE(props, objects.end());
    EXPECT_EQ(props->typeNo, 2);
    EXPECT_NE(FindTable(dictionary, props->objNo), nullptr);
    // Dropped tables are found by the BIN$ name prefix; rfind from position 0 tests only the
    // prefix.
    const auto dropped = std::find_if(objects.begin(), objects.end(), [](const Trdsysobjects& o) {
      return o.name.rfind("BIN$", 0) == 0;
    });
    ASSERT_NE(dropped, objects.end());
    EXPECT_EQ(dropped->flags, 128);
  }
}

}  // namespace
}  // namespace kestrel

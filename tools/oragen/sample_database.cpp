// The sample database's contents and the large benchmark dictionary.
#include "oragen/sample_database.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "oragen/values.h"

namespace oragen {
namespace {

// User numbers for SampleDatabase; LargeDictionary reuses the SYS and SYSTEM numbers.
constexpr std::int32_t kSysUser = 0;
constexpr std::int32_t kSystemUser = 5;
constexpr std::int32_t kScottUser = 83;
constexpr std::int32_t kHrUser = 84;

// ---- values and columns ----

ColumnValue N(const std::string& decimal) { return EncodeNumber(decimal); }
// V encodes in AL32UTF8 and NV in AL16UTF16, matching the charsetId that Characters gives ordinary
// and national columns.
ColumnValue V(const std::string& text) { return EncodeCharacters(text, kAl32Utf8); }
ColumnValue NV(const std::string& text) { return EncodeCharacters(text, kAl16Utf16); }
// The time parts default to midnight, and the last field passed to EncodeDate is always 0.
ColumnValue D(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return EncodeDate({year, month, day, hour, minute, second, 0});
}

ColumnDef Number(const std::string& name, std::optional<std::int32_t> precision = std::nullopt,
                 std::optional<std::int32_t> scale = std::nullopt, bool notNull = false) {
  ColumnDef c;
  c.name = name;
  c.precision = precision;
  c.scale = scale;
  c.notNull = notNull;
  return c;
}

// National columns get AL16UTF16, charset form 2, and a byte length of two per character.
// NVARCHAR2(20) gets length 40 and charLength 20, while VARCHAR2(40) gets 40 and 40.
ColumnDef Characters(const std::string& name, std::int32_t typeNo, std::int32_t chars,
                     bool national = false) {
  ColumnDef c;
  c.name = name;
  c.typeNo = typeNo;
  c.charsetId = national ? kAl16Utf16 : kAl32Utf8;
  c.charsetForm = national ? 2 : 1;
  c.length = national ? 2 * chars : chars;
  c.charLength = chars;
  return c;
}

ColumnDef Varchar2(const std::string& name, std::int32_t chars) {
  return Characters(name, typecode::kVarchar2, chars);
}

// Sets only name, type and byte length; precision, scale and charset keep their defaults.
ColumnDef Fixed(const std::string& name, std::int32_t typeNo, std::int32_t length) {
  ColumnDef c;
  c.name = name;
  c.typeNo = typeNo;
  c.length = length;
  return c;
}

// A TIMESTAMP or INTERVAL column as COL$ stores it: the fractional-second
// digits in SCALE, an interval's leading-field digits in PRECISION#.
ColumnDef Timed(const std::string& name, std::int32_t typeNo, std::int32_t length,
                std::optional<std::int32_t> leadingDigits, std::int32_t fractionDigits) {
  // Example: I_DAY_SECOND passes 2 and 6, giving precision 2 and scale 6; the timestamps leave
  // precision nullopt.
  ColumnDef c = Fixed(name, typeNo, length);
  c.precision = leadingDigits;
  c.scale = fractionDigits;
  return c;
}

// ---- SCOTT ----

void AddScott(DatabaseDef& db) {
  // Each table gives owner, name and tablespace; each row lists values in column order.
  TableDef dept{"SCOTT", "DEPT", "USERS"};
  dept.columns = {Number("DEPTNO", 2, 0, true), Varchar2("DNAME", 14), Varchar2("LOC", 13)};
  dept.rows = {{N("10"), V("ACCOUNTING"), V("NEW YORK")},
               {N("20"), V("RESEARCH"), V("DALLAS")},
               {N("30"), V("SALES"), V("CHICAGO")},
               {N("40"), V("OPERATIONS"), V("BOSTON")}};
  db.tables.push_back(dept);

  TableDef emp{"SCOTT", "EMP", "USERS"};
  emp.columns = {Number("EMPNO", 4, 0, true),
                 Varchar2("ENAME", 10),
                 Varchar2("JOB", 9),
                 Number("MGR", 4, 0),
                 Fixed("HIREDATE", typecode::kDate, 7),
                 Number("SAL", 7, 2),
                 Number("COMM", 7, 2),
                 Number("DEPTNO", 2, 0)};
  // A nullptr mgr or comm becomes a NULL value, as for KING's MGR and most COMM values. TURNER's
  // "0" is a stored zero, not a NULL.
  struct Emp {
    const char* empno;
    const char* ename;
    const char* job;
    const char* mgr;
    int year, month, day;
    const char* sal;
    const char* comm;
    const char* deptno;
  };
  const Emp emps[] = {
      {"7369", "SMITH", "CLERK", "7902", 1980, 12, 17, "800", nullptr, "20"},
      {"7499", "ALLEN", "SALESMAN", "7698", 1981, 2, 20, "1600", "300", "30"},
      {"7521", "WARD", "SALESMAN", "7698", 1981, 2, 22, "1250", "500", "30"},
      {"7566", "JONES", "MANAGER", "7839", 1981, 4, 2, "2975", nullptr, "20"},
      {"7654", "MARTIN", "SALESMAN", "7698", 1981, 9, 28, "1250", "1400", "30"},
      {"7698", "BLAKE", "MANAGER", "7839", 1981, 5, 1, "2850", nullptr, "30"},
      {"7782", "CLARK", "MANAGER", "7839", 1981, 6, 9, "2450", nullptr, "10"},
      {"7788", "SCOTT", "ANALYST", "7566", 1987, 4, 19, "3000", nullptr, "20"},
      {"7839", "KING", "PRESIDENT", nullptr, 1981, 11, 17, "5000", nullptr, "10"},
      {"7844", "TURNER", "SALESMAN", "7698", 1981, 9, 8, "1500", "0", "30"},
      {"7876", "ADAMS", "CLERK", "7788", 1987, 5, 23, "1100", nullptr, "20"},
      {"7900", "JAMES", "CLERK", "7698", 1981, 12, 3, "950", nullptr, "30"},
      {"7902", "FORD", "ANALYST", "7566", 1981, 12, 3, "3000", nullptr, "20"},
      {"7934", "MILLER", "CLERK", "7782", 1982, 1, 23, "1300", nullptr, "10"},
  };
  for (const Emp& e : emps) {
    // Hire dates carry no time, so D fills in midnight.
    emp.rows.push_back({N(e.empno), V(e.ename), V(e.job), e.mgr ? N(e.mgr) : ColumnValue{},
                        D(e.year, e.month, e.day), N(e.sal), e.comm ? N(e.comm) : ColumnValue{},
                        N(e.deptno)});
  }
  db.tables.push_back(emp);

  TableDef bonus{"SCOTT", "BONUS", "USERS"};
  // BONUS has columns but no rows.
  bonus.columns = {Varchar2("ENAME", 10), Varchar2("JOB", 9), Number("SAL"), Number("COMM")};
  db.tables.push_back(bonus);

  TableDef salgrade{"SCOTT", "SALGRADE", "USERS"};
  salgrade.columns = {Number("GRADE"), Number("LOSAL"), Number("HISAL")};
  const char* grades[][3] = {{"1", "700", "1200"},
                             {"2", "1201", "1400"},
                             {"3", "1401", "2000"},
                             {"4", "2001", "3000"},
                             {"5", "3001", "9999"}};
  // Each grade row is three NUMBER values given as decimal strings.
  for (const auto& g : grades) salgrade.rows.push_back({N(g[0]), N(g[1]), N(g[2])});
  db.tables.push_back(salgrade);
}

// ---- HR ----

void AddAllTypes(DatabaseDef& db, Endian endian) {
  // One column per type, in the order each row below gives its values.
  TableDef t{"HR", "ALL_TYPES", "USERS"};
  t.columns = {
      Number("ID", 6, 0, true),
      Number("N_NUMBER", 12, 3),
      Number("N_FLOAT", 126),
      Varchar2("C_VARCHAR2", 40),
      Characters("C_NVARCHAR2", typecode::kVarchar2, 20, true),
      Characters("C_CHAR", typecode::kChar, 10),
      Characters("C_NCHAR", typecode::kChar, 5, true),
      Fixed("D_DATE", typecode::kDate, 7),
      Timed("T_TIMESTAMP", typecode::kTimestamp, 11, std::nullopt, 6),
      Timed("T_TIMESTAMP_TZ", typecode::kTimestampTz, 13, std::nullopt, 6),
      Timed("T_TIMESTAMP_LTZ", typecode::kTimestampLtz, 11, std::nullopt, 6),
      Timed("I_YEAR_MONTH", typecode::kIntervalYm, 5, 2, 0),
      Timed("I_DAY_SECOND", typecode::kIntervalDs, 11, 2, 6),
      Fixed("B_FLOAT", typecode::kBinaryFloat, 4),
      Fixed("B_DOUBLE", typecode::kBinaryDouble, 8),
      Fixed("R_RAW", typecode::kRaw, 16),
      Characters("L_CLOB", typecode::kClob, 4000),
      Fixed("L_BLOB", typecode::kBlob, 4000),
      Fixed("L_LONG", typecode::kLong, 0),
  };
  // Index 16 is L_CLOB, the CLOB column.
  t.columns[16].length = 4000;
  // In-row LOBs: a BasicFile CLOB in UTF-16 (the database set, AL32UTF8, is
  // varying-width) and a SecureFile BLOB.
  const ValueBytes clobLocator =
      EncodeLobLocator({.storage = LobStorage::kBasicFileInline,
                        .clob = true,
                        .twoByteData = true,
                        .lobId = 0x1A2B3C,
                        .data = EncodeCharacters("LOB text: Grüße 数据", kAl16Utf16)});
  // A SecureFile BLOB locator holding the five bytes decoded from the hex string, with a lobId one
  // above the CLOB's.
  const ValueBytes blobLocator = EncodeLobLocator({.storage = LobStorage::kSecureFileInline,
                                                   .clob = false,
                                                   .lobId = 0x1A2B3D,
                                                   .data = EncodeRawHex("CAFE00BABE")});
  // Only the BINARY_FLOAT and BINARY_DOUBLE values take endian, so they follow the file's byte
  // order. The fourth row gives just the ID, fewer values than columns.
  t.rows = {
      {N("1"), N("12345.678"), N("3.14159265358979"), V("plain text"), NV("Grüße"), V("CHAR      "),
       NV("NCHR "), D(2014, 12, 31, 23, 59, 59),
       EncodeTimestamp({2020, 2, 29, 12, 30, 45, 123456000}, true),
       EncodeTimestampTz({2021, 7, 1, 4, 0, 0, 500000000}, 8 * 60),
       EncodeTimestamp({1999, 12, 31, 23, 0, 0, 0}, false), EncodeIntervalYearToMonth(1, 6),
       EncodeIntervalDayToSecond(3, 4, 5, 6, 500000000), EncodeBinaryFloat(1.5f, endian),
       EncodeBinaryDouble(-2.25, endian), EncodeRawHex("DEADBEEF00FF"), clobLocator, blobLocator,
       Ascii("long value bytes")},
      // NULLs in the middle, and Chinese text in AL32UTF8.
      {N("2"), N("-0.001"), ColumnValue{}, V("数据库"), ColumnValue{}, ColumnValue{}, ColumnValue{},
       D(1, 1, 1), ColumnValue{}, EncodeTimestampTz({2000, 1, 1, 0, 0, 0, 0}, -330), ColumnValue{},
       EncodeIntervalYearToMonth(0, -6), EncodeIntervalDayToSecond(-1, -2, -3, -4, 0),
       EncodeBinaryFloat(-0.0f, endian), EncodeBinaryDouble(1e300, endian), ColumnValue{},
       ColumnValue{}, ColumnValue{}, ColumnValue{}},
      // Trailing NULLs: only the first four columns are stored.
      {N("3"), N("0"), N("1E-5"), V("")},
      {N("4")},
  };
  t.rows[2][3] = ColumnValue{};  // an empty string is a NULL in Oracle
  db.tables.push_back(t);
}

void AddBigRows(DatabaseDef& db) {
  // No rows are listed: generatedRows gives the count, and makeRow builds row i, counting from 0.
  TableDef t{"HR", "BIG_ROWS", "EXAMPLE"};
  t.columns = {Number("ID", 10, 0, true), Varchar2("NAME", 30),
               Fixed("CREATED", typecode::kDate, 7), Number("AMOUNT", 12, 2)};
  t.generatedRows = 12000;
  t.makeRow = [](std::uint64_t i) {
    // Example: i=0 gives id 1, NAME ROW_000001 and AMOUNT 1.25 (125/100 = 1, 125%100 = 25). The
    // last row, id 12000, gives 15000.00.
    const std::uint64_t id = i + 1;
    char name[32];
    std::snprintf(name, sizeof name, "ROW_%06llu", static_cast<unsigned long long>(id));
    char amount[32];
    std::snprintf(amount, sizeof amount, "%llu.%02llu",
                  static_cast<unsigned long long>(id * 125 / 100),
                  static_cast<unsigned long long>(id * 125 % 100));
    // Day runs 1 to 28 and the month advances every 28 rows, wrapping every 336. i=27 is 28
    // January, i=28 is 1 February, and i=336 is 1 January again. Capping days at 28 keeps every
    // date valid.
    const int month = static_cast<int>(1 + (i / 28) % 12);
    const int day = static_cast<int>(1 + i % 28);
    return RowValues{N(std::to_string(id)), V(name), D(2020, month, day, 8, 30, 0), N(amount)};
  };
  db.tables.push_back(t);
}

void AddCluster(DatabaseDef& db) {
  // Both tables below name this cluster, and each has DEPTNO as its first column.
  db.clusters.push_back({"HR", "EMP_DEPT", "EXAMPLE", 1, 0});
  TableDef dept{"HR", "CL_DEPT", "EXAMPLE", TableKind::kClustered, "EMP_DEPT"};
  dept.columns = {Number("DEPTNO", 4, 0, true), Varchar2("DNAME", 30), Varchar2("LOC", 30)};
  dept.rows = {{N("10"), V("Administration"), V("Seattle")},
               {N("20"), V("Marketing"), V("Toronto")},
               {N("30"), V("Purchasing"), V("Seattle")}};
  db.tables.push_back(dept);
  TableDef emp{"HR", "CL_EMP", "EXAMPLE", TableKind::kClustered, "EMP_DEPT"};
  emp.columns = {Number("DEPTNO", 4, 0), Number("EMPNO", 6, 0, true), Varchar2("ENAME", 25),
                 Number("SAL", 8, 2)};
  // Employees share DEPTNO values: 10 once, 20 twice, 30 three times. Baida's SAL is NULL.
  emp.rows = {
      {N("10"), N("200"), V("Whalen"), N("4400")}, {N("20"), N("201"), V("Hartstein"), N("13000")},
      {N("20"), N("202"), V("Fay"), N("6000")},    {N("30"), N("114"), V("Raphaely"), N("11000")},
      {N("30"), N("115"), V("Khoo"), N("3100")},   {N("30"), N("116"), V("Baida"), ColumnValue{}}};
  db.tables.push_back(emp);
}

void AddCountries(DatabaseDef& db) {
  TableDef t{"HR", "COUNTRIES_IOT", "USERS", TableKind::kIndexOrganized};
  // COUNTRY_ID is CHAR(2), marked NOT NULL after Characters builds it.
  ColumnDef id = Characters("COUNTRY_ID", typecode::kChar, 2);
  id.notNull = true;
  t.columns = {id, Varchar2("COUNTRY_NAME", 40), Number("REGION_ID")};
  const char* countries[][3] = {
      {"AR", "Argentina", "2"},      {"AU", "Australia", "3"},
      {"BE", "Belgium", "1"},        {"BR", "Brazil", "2"},
      {"CA", "Canada", "2"},         {"CN", "China", "3"},
      {"DE", "Germany", "1"},        {"FR", "France", "1"},
      {"IN", "India", "3"},          {"JP", "Japan", "3"},
      {"UK", "United Kingdom", "1"}, {"US", "United States of America", "2"}};
  // Given out of key order; the leaf blocks hold them sorted.
  for (std::size_t i = std::size(countries); i-- > 0;) {
    // i runs from 11 down to 0, so US is pushed first and AR last.
    t.rows.push_back({V(countries[i][0]), V(countries[i][1]), N(countries[i][2])});
  }
  db.tables.push_back(t);
}

void AddDropped(DatabaseDef& db) {
  // The table keeps this name as written; dropped is set on it below.
  TableDef t{"HR", "BIN$8XrT4UqZQ0GmHk1cS2o9bA==$0", "EXAMPLE"};
  t.columns = {Number("EMPLOYEE_ID", 6, 0), Fixed("START_DATE", typecode::kDate, 7),
               Varchar2("JOB_ID", 10)};
  t.rows = {{N("101"), D(1989, 9, 21), V("AC_ACCOUNT")},
            {N("102"), D(1993, 1, 13), V("IT_PROG")},
            {N("176"), D(1998, 3, 24), V("SA_REP")}};
  t.dropped = true;
  db.tables.push_back(t);
}

// Source lines as SOURCE$ keeps them: each ends with the line feed that ended
// it in the CREATE statement, all but the last.
std::vector<std::string> SourceLines(std::vector<std::string> lines) {
  // Example: {"A", "B", "C"} becomes {"A\n", "B\n", "C"}. An empty or one-line list comes back
  // unchanged.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i] += '\n';
  return lines;
}

void AddCode(DatabaseDef& db) {
  // Each entry gives owner, name, object type and source lines. All three objects belong to HR,
  // and the function and trigger refer to CL_EMP.
  db.code.push_back(
      {"HR", "SECURE_DML", objtype::kProcedure,
       SourceLines({"PROCEDURE secure_dml", "IS", "BEGIN",
                    "  IF TO_CHAR (SYSDATE, 'HH24:MI') NOT BETWEEN '08:00' AND '18:45'",
                    "        OR TO_CHAR (SYSDATE, 'DY') IN ('SAT', 'SUN') THEN",
                    "    RAISE_APPLICATION_ERROR (-20205,",
                    "      'You may only make changes during normal office hours');", "  END IF;",
                    "END secure_dml;"})});
  db.code.push_back({"HR", "ANNUAL_SALARY", objtype::kFunction,
                     SourceLines({"FUNCTION annual_salary (p_empno IN NUMBER) RETURN NUMBER", "IS",
                                  "  v_sal NUMBER;", "BEGIN",
                                  "  SELECT sal * 12 INTO v_sal FROM cl_emp WHERE empno = p_empno;",
                                  "  RETURN v_sal;", "END annual_salary;"})});
  db.code.push_back(
      {"HR", "CL_EMP_CHECK", objtype::kTrigger,
       SourceLines({"TRIGGER cl_emp_check", "  BEFORE INSERT OR UPDATE ON cl_emp", "  FOR EACH ROW",
                    "BEGIN", "  IF :NEW.sal < 0 THEN",
                    "    RAISE_APPLICATION_ERROR (-20001, 'salary must not be negative');",
                    "  END IF;", "END;"})});
}

void AddProps(DatabaseDef& db) {
  // Each property has a name, a value and a comment.
  db.props = {{"DICT.BASE", "2", "dictionary base tables version #"},
              {"NLS_LANGUAGE", "AMERICAN", "Language"},
              {"NLS_TERRITORY", "AMERICA", "Territory"},
              {"NLS_CHARACTERSET", "AL32UTF8", "Character set"},
              {"NLS_NCHAR_CHARACTERSET", "AL16UTF16", "NCHAR Character set"},
              {"NLS_RDBMS_VERSION", "11.2.0.4.0", "RDBMS version for NLS parameters"},
              {"GLOBAL_DB_NAME", "KESTREL.SAMPLE", "Global database name"}};
}

}  // namespace

// The byte order for AddAllTypes follows bigEndian. Tables go in a fixed order: SCOTT's four,
// ALL_TYPES, BIG_ROWS, the two clustered tables, the index-organized table, then the dropped
// table.
DatabaseDef SampleDatabase(std::uint32_t blockSize, bool bigEndian, bool systemAssm) {
  DatabaseDef db;
  db.blockSize = blockSize;
  db.bigEndian = bigEndian;
  db.systemAssm = systemAssm;
  db.users = {{"SYS", kSysUser}, {"SYSTEM", kSystemUser}, {"SCOTT", kScottUser}, {"HR", kHrUser}};
  // Each datafile entry repeats the number and name of a tablespace entry: users01.dbf pairs with
  // USERS and 4, users02.dbf with EXAMPLE and 5.
  db.tablespaces = {{"USERS", 4, true}, {"EXAMPLE", 5, false}};
  db.datafiles = {{"users01.dbf", 4, "USERS"}, {"users02.dbf", 5, "EXAMPLE"}};
  AddScott(db);
  AddAllTypes(db, bigEndian ? Endian::kBig : Endian::kLittle);
  AddBigRows(db);
  AddCluster(db);
  AddCountries(db);
  AddDropped(db);
  AddCode(db);
  AddProps(db);
  return db;
}

WrittenDatabase WriteSampleDatabase(const std::string& dir, std::uint32_t blockSize, bool bigEndian,
                                    bool systemAssm) {
  // The database is built before anything is written; paths starts empty and then takes what
  // writeTo returns.
  WrittenDatabase written{BuildDatabase(SampleDatabase(blockSize, bigEndian, systemAssm)), {}};
  written.paths = written.database.writeTo(dir);
  return written;
}

DatabaseDef LargeDictionary(std::uint32_t objectCount, std::uint64_t columnCount,
                            std::uint32_t blockSize, bool bigEndian) {
  // Every table needs at least one column, so fewer columns than objects are refused.
  if (objectCount == 0 || columnCount < objectCount) {
    throw std::invalid_argument("oragen: a large dictionary needs objects and a column each");
  }
  DatabaseDef db;
  db.blockSize = blockSize;
  db.bigEndian = bigEndian;
  db.users = {{"SYS", kSysUser}, {"SYSTEM", kSystemUser}, {"BENCH", 100}};
  // Here each property gives only a name and a value.
  db.props = {{"NLS_CHARACTERSET", "AL32UTF8"},
              {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"},
              {"NLS_RDBMS_VERSION", "11.2.0.4.0"}};
  db.tables.reserve(objectCount);
  // Columns are spread evenly, with the first extra tables getting one more. For example, 3
  // objects and 10 columns give tables of 4, 3 and 3.
  const std::uint64_t perTable = columnCount / objectCount;
  const std::uint64_t extra = columnCount % objectCount;
  for (std::uint32_t i = 0; i < objectCount; ++i) {
    char name[32];
    // Names run T000001, T000002 and so on, from i+1.
    std::snprintf(name, sizeof name, "T%06u", i + 1);
    TableDef t{"BENCH", name};
    // These tables get withSegment off and no rows; only their column definitions are filled.
    t.withSegment = false;
    const std::uint64_t columns = perTable + (i < extra ? 1 : 0);
    t.columns.reserve(columns);
    for (std::uint64_t c = 0; c < columns; ++c) {
      const std::string columnName = "C" + std::to_string(c + 1);
      // Types cycle by position: C1 is NUMBER(10,0), C2 VARCHAR2(30), C3 DATE, and C4 starts again
      // with NUMBER.
      switch (c % 3) {
        case 0:
          t.columns.push_back(Number(columnName, 10, 0));
          break;
        case 1:
          t.columns.push_back(Varchar2(columnName, 30));
          break;
        default:
          t.columns.push_back(Fixed(columnName, typecode::kDate, 7));
          break;
      }
    }
    db.tables.push_back(std::move(t));
  }
  return db;
}

WrittenDatabase WriteLargeDictionary(const std::string& dir, std::uint32_t objectCount,
                                     std::uint64_t columnCount, std::uint32_t blockSize) {
  // bigEndian is not passed here, so LargeDictionary's default for it applies.
  WrittenDatabase written{BuildDatabase(LargeDictionary(objectCount, columnCount, blockSize)), {}};
  written.paths = written.database.writeTo(dir);
  return written;
}

}  // namespace oragen

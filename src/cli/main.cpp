// kestrel-cli: the core's functions without windows, for scripts and servers.
#include <cstdio>
#include <string>

#include "cli/cli_args.h"
#include "cli/database_commands.h"
#include "cli/datafile_commands.h"
#include "cli/decode_command.h"
#include "cli/dump_command.h"
#include "cli/export_commands.h"
#include "cli/load_command.h"
#include "cli/unload_command.h"
#include "cli/walk_block_command.h"
#include "cli/whole_run_commands.h"

namespace {

// Printed on stderr when the command is missing or unknown and on stdout for help. Each command
// prints its own shorter usage when its arguments are wrong.
constexpr const char* kUsage =
    "usage: kestrel-cli COMMAND [OPTIONS]\n"
    "commands:\n"
    "  info    --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks]\n"
    "          block size, byte order, each datafile's file number, blocks and ASSM flag,\n"
    "          and the character sets and version once the dictionary loads\n"
    "  users   --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks]\n"
    "          the database users, one a line\n"
    "  objects (database options) USER [--type table|procedure|function|trigger] [--dropped]\n"
    "          [--partitions]\n"
    "          NAME<TAB>OBJ# of the user's objects of that type (--dropped: the recycle bin;\n"
    "          --partitions: each table's partitions after it as TABLE:PARTITION<TAB>OBJ#)\n"
    "  rows    (database options) USER.TABLE[:PARTITION]|--obj N [--dropped] [--page N | --all [--jobs N]]\n"
    "          [--format tsv|csv] [--report FILE]   column names, then the rows of page N\n"
    "          (5000+ rows a page); --all: every row, read by N threads (default: one per\n"
    "          core), in the table's order\n"
    "  script  (database options) USER.TABLE [--obj N] [--out FILE]\n"
    "          the table's CREATE TABLE script (CR LF lines) to FILE or standard output\n"
    "  source  (database options) USER.NAME [--obj N] --out FILE\n"
    "          the source of a procedure, function or trigger, in line order\n"
    "  dump    (database options) USER.TABLE|--obj N [--dropped] --dir DIR [--jobs N]\n"
    "          [--report FILE]   the table's export dump file DIR/TABLE.dmp; prints its path\n"
    "          (--jobs: threads reading the table, default one per core)\n"
    "  load    (database options) USER.TABLE|--obj N [--dropped] --db SERVER [--db-user U]\n"
    "          [--password-file F] [--filter-col N --filter VALUE [--filter-date]]\n"
    "          [--skip-empty] [--log-detail]   the table's rows inserted into SERVER\n"
    "          (sqlite:PATH, odbc:CONNECTION or HOST:PORT:SID); the password is the first\n"
    "          line of F, else $KESTREL_DB_PASSWORD; prints what was inserted\n"
    "  load-all  (load's options)   that table and every later table of its user, into SERVER\n"
    "  dump-all  (database options) USER.TABLE|--obj N [--dropped] --dir DIR\n"
    "          [--imp-file F | --imp CONNECT]   DIR/TABLE.dmp for that table and every\n"
    "          later table of its user; then imp once per file with the connect string\n"
    "          on F's first line (--imp puts the password on the command line)\n"
    "  unload  (database options) [USER ...] --dir DIR [--format csv|tsv] [--jobs N]\n"
    "          [--report FILE]   every table of the users (all but SYS and SYSTEM when none\n"
    "          are named) as DIR/OWNER_TABLE.csv (NULL an empty field), .ctl (SQL*Loader\n"
    "          control file) and .sql (CREATE TABLE), then DIR/unload-report.txt\n"
    "  extents --system FILE [--user FILE ...] [--full-scan] [--file-assm FILE#=0|1]\n"
    "          FILE# BLOCK#   the extents of the segment whose header is at FILE# BLOCK#\n"
    "  walk-block --block-size N [--big-endian] [--assm] [--iot] [--table-index I]\n"
    "          [--dump-records] [--deleted] [--file NEIGHBOUR ...]\n"
    "          --columns TYPE#[:CHARSETID][@SEGCOL#],... FILE BLOCK\n"
    "          the rows one block delivers, tab-separated (or dump records in hex); rows\n"
    "          chained out of the block are followed into the --file datafiles\n"
    "  decode  --type TYPE# [--charset ID] [--big-endian] HEX... | -\n"
    "          the display text of each stored value (\"-\": HEX values from stdin, one a line)\n"
    "database options: --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks]\n"
    "          [--salvage] [--whole-rows-only]   --salvage: take the whole, decodable rows\n"
    "          of blocks whose checksum fails; --whole-rows-only: leave out (and count) the\n"
    "          rows whose chain broke instead of giving them with their values lost\n"
    "          or: --no-system --user FILE ...   user datafiles alone, read by a full scan;\n"
    "          each group of table blocks is a table UNKNOWN.OBJ_<data object#> with\n"
    "          columns COL1...COLn of guessed types (objects UNKNOWN lists the guesses)\n"
    "rows, dump and load also take --columns TYPE#[:CHARSETID][@SEGCOL#],...:\n"
    "          read the table with these columns instead of its own or guessed ones\n"
    "rows and dump also take --deleted: the deleted rows whose bytes are still whole in\n"
    "          their blocks instead of the live rows\n"
    "every table read ends with a report on stderr (--report FILE: all of them as JSON,\n"
    "for rows, dump, load, load-all, dump-all and unload)\n"
    "exit status: 0 success, 1 the command could not do its job or a block of the table\n"
    "was lost (after every row that could be read was written), 2 wrong usage\n";

}  // namespace

// Dispatches on argv[1] and returns the chosen command's exit status; the program's only output of
// its own is the usage text and parse errors.
int main(int argc, char** argv) {
  using namespace kestrel::cli;
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  // help and --help are checked before the command table, so neither can be taken as a command
  // name.
  if (command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  // Pairs each runner with the syntax that tells Args::Parse which options take a value and which
  // are flags.
  struct Command {
    const char* name;
    int (*run)(const Args&);
    ArgSyntax (*syntax)();
  };
  // Static, so it is built once. The names must be distinct because the loop below keeps the last
  // match; load-all is compared as a whole name, not as load with a suffix.
  static const Command kCommands[] = {
      {"info", RunInfo, DatabaseArgSyntax},       {"extents", RunExtents, DatabaseArgSyntax},
      {"users", RunUsers, UsersArgSyntax},        {"objects", RunObjects, ObjectsArgSyntax},
      {"rows", RunRows, RowsArgSyntax},           {"dump", RunDump, DumpArgSyntax},
      {"load", RunLoad, LoadArgSyntax},           {"load-all", RunLoadAll, LoadAllArgSyntax},
      {"dump-all", RunDumpAll, DumpAllArgSyntax}, {"unload", RunUnload, UnloadArgSyntax},
      {"script", RunScript, ScriptArgSyntax},     {"source", RunSource, SourceArgSyntax},
      {"decode", RunDecode, DecodeArgSyntax},     {"walk-block", RunWalkBlock, WalkBlockArgSyntax},
  };
  const Command* found = nullptr;
  // Each name is compared as a whole string; with distinct names at most one entry matches.
  for (const Command& candidate : kCommands) {
    if (command == candidate.name) found = &candidate;
  }
  if (!found) {
    std::fprintf(stderr, "kestrel-cli: unknown command %s\n%s", command.c_str(), kUsage);
    return kExitUsage;
  }
  std::string error;
  // Parsing starts at argv[2], past the program and command names. The syntax is fetched only once
  // the command is known, so each command accepts its own options; --jobs, for example, is added
  // by LoadArgSyntax and not by LoadAllArgSyntax.
  const auto args = Args::Parse(argc, argv, 2, found->syntax(), error);
  // A parse failure is wrong usage: the error alone is printed, without the usage text, and the
  // exit status is 2.
  if (!args) {
    std::fprintf(stderr, "kestrel-cli: %s\n", error.c_str());
    return kExitUsage;
  }
  // The command's exit status becomes the program's.
  return found->run(*args);
}

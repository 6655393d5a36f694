// read_table SYSTEM_FILE OWNER.TABLE [USER_FILE...]
//
// Prints a table's rows as tab-separated display text (a header of column
// names first, "<NULL>" for NULL: what `kestrel-cli rows --all` prints), then
// the read's report on stderr. Built against the installed library.
#include <cstdio>
#include <memory>
#include <string>

#include <kestrel/database.h>
#include <kestrel/value_text.h>

namespace {

class TsvPrinter : public kestrel::RowSink {
 public:
  bool row(const std::vector<kestrel::Value>& values) override {
    line_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) line_ += '\t';
      text_.clear();
      kestrel::AppendValueText(text_, values[i]);
      kestrel::AppendTsvText(line_, text_);
    }
    line_ += '\n';
    return std::fwrite(line_.data(), 1, line_.size(), stdout) == line_.size();
  }

 private:
  std::string line_;
  std::string text_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: read_table SYSTEM_FILE OWNER.TABLE [USER_FILE...]\n");
    return 2;
  }
  kestrel::OpenOptions options;
  options.systemFile = argv[1];
  for (int i = 3; i < argc; ++i) options.userFiles.push_back(argv[i]);

  std::unique_ptr<kestrel::Database> db;
  kestrel::Status status = kestrel::Database::Open(options, &db);
  kestrel::TableInfo table;
  if (status.ok()) status = db->FindTable(argv[2], &table);
  if (!status.ok()) {
    std::fprintf(stderr, "read_table: %s\n", status.message().c_str());
    return 1;
  }

  std::string header;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) header += '\t';
    kestrel::AppendTsvText(header, table.columns[i].name);
  }
  header += '\n';
  std::fwrite(header.data(), 1, header.size(), stdout);

  TsvPrinter printer;
  kestrel::ReadSummary report;
  status = db->ReadTable(table, kestrel::ReadOptions(), printer, &report);
  std::fflush(stdout);
  if (!status.ok()) {
    std::fprintf(stderr, "read_table: %s\n", status.message().c_str());
    return 1;
  }
  std::fprintf(stderr, "%s\n", report.text.c_str());
  return report.blocksLost > 0 ? 1 : 0;
}

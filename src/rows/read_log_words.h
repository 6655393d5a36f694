// The words the table readers put into the event log. The window shows them in
// its language, so the face that starts a read hands them down already made;
// the defaults are the program's English words.
#pragma once

#include <string>

namespace kestrel {

struct ReadLogWords {
  // Each block walked: "<data object>data page<block>file Id<file>kdbtnrow<slots>".
  std::string dataPage = "data page";
  std::string fileId = "file Id";
  // A block that cannot be read in full: "data page<list position>get data error".
  std::string getDataError = "get data error";
  // A dictionary table whose segment cannot be found or listed:
  // "get table ID<data object>data error".
  std::string getTableId = "get table ID";
  std::string dataError = "data error";
};

}  // namespace kestrel

// Placeholder until the ODBC session lands: every connect fails.
#include "db/odbc_session.h"

namespace kestrel {

struct OdbcSession::Handles {};

Result<std::string> OdbcConnectionString(std::string_view, std::string_view, std::string_view,
                                         std::string_view) {
  return Status(StatusCode::kInvalidArgument, "ODBC is not built yet");
}
std::string OdbcPlaceholders(std::string_view sql, std::vector<std::string>*) {
  return std::string(sql);
}
OdbcSession::OdbcSession(std::string oracleDriver)
    : oracleDriver_(std::move(oracleDriver)), handles_(nullptr) {}
OdbcSession::~OdbcSession() = default;
bool OdbcSession::connected() const { return false; }
Status OdbcSession::connect() {
  return Status(StatusCode::kInvalidArgument, "ODBC is not built yet");
}
void OdbcSession::close() {}
void OdbcSession::clearSql() { sql_.clear(); }
void OdbcSession::addSqlLine(std::string_view line) {
  sql_ += line;
  sql_ += '\n';
}
void OdbcSession::setParameter(std::string_view, DbValue) {}
Status OdbcSession::execute() { return Status(StatusCode::kInvalidArgument, "not connected"); }

}  // namespace kestrel

// The connection dialog without the window ("数据库连接信息"): its three boxes,
// "ok(确定)" connecting the workspace's session and "cancel(取消)" closing it.
// The Qt dialog shows this model; the CLI and the tests fill it directly.
#pragma once

#include <string>

#include "shell/interaction.h"
#include "shell/workspace.h"

namespace kestrel {

inline constexpr const char* kConnectDialogCaption = "数据库连接信息";
inline constexpr const char* kConnectServerLabel = "server(服务器)";
inline constexpr const char* kConnectUserLabel = "login name (用户)";
inline constexpr const char* kConnectPasswordLabel = "password(密码）";
inline constexpr const char* kConnectTableNote = "特别提示：数据库中没有该表则自动创建";
inline constexpr const char* kConnectOkCaption = "ok(确定)";
inline constexpr const char* kConnectCancelCaption = "cancel(取消)";

class ConnectDialog {
 public:
  ConnectDialog(Workspace& ws, Interaction& ui) : ws_(ws), ui_(ui) {}

  std::string Edit1 = "127.0.0.1:1521:orcl";  // server: host:port:SID, sqlite:PATH or odbc:…
  std::string Edit2 = "user";                 // user name
  std::string Edit3;                          // password; starts empty, never shown or logged

  // "ok(确定)": sets the session's server, user and password (each trimmed of
  // characters up to blank) and connects. Success: dbConnectOk true, the dialog
  // closes. Failure: dbConnectOk false, "connection failure" is shown and the
  // reason logged, the dialog stays open for another try.
  void bt1Click();
  // "cancel(取消)": closes the dialog; dbConnectOk stays as it is.
  void bt2Click() { closed_ = true; }

  bool closed() const { return closed_; }

 private:
  Workspace& ws_;
  Interaction& ui_;
  bool closed_ = false;
};

// Shows the connection dialog when the session is not connected (dbConnectOk
// is false until it connects); an open session is reused without asking.
// Returns dbConnectOk.
bool EnsureConnected(Workspace& ws, Interaction& ui);

}  // namespace kestrel

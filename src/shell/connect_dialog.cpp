// Connecting the workspace's database session from the dialog's boxes.
#include "shell/connect_dialog.h"

#include "common/trim.h"
#include "db/odbc_session.h"

namespace kestrel {

// This version presses cancel at once, so EnsureConnected returns false through it.
void Interaction::showConnectDialog(ConnectDialog& dialog) { dialog.bt2Click(); }

void ConnectDialog::bt1Click() {
  DatabaseSession& session = *ws_.session;
  const std::string server(TrimControls(Edit1));
  // An "odbc:" server text may carry a password of its own.
  const std::string serverShown = ServerTextForMessages(server);
  const std::string user(TrimControls(Edit2));
  session.setServer(server);
  session.setUser(user);
  session.setPassword(std::string(TrimControls(Edit3)));
  // Server, user and password are all set on the session before connect reads them.
  const Status status = session.connect();
  if (status.ok()) {
    ws_.dbConnectOk = true;
    ws_.log.write("connected to database " + serverShown + " as " + user);
    closed_ = true;
    return;
  }
  ws_.dbConnectOk = false;
  ws_.log.write("connection to database " + serverShown + " as " + user +
                " failed: " + status.message());
  ui_.showMessage(kConnectionFailure);
}

bool EnsureConnected(Workspace& ws, Interaction& ui) {
  // An open session returns the flag from its earlier connect without asking again.
  if (ws.session->connected()) return ws.dbConnectOk;
  // Cleared first, so a dialog that is cancelled leaves the result false.
  ws.dbConnectOk = false;
  ConnectDialog dialog(ws, ui);
  ui.showConnectDialog(dialog);
  return ws.dbConnectOk;
}

}  // namespace kestrel

// Tfrmdbconnect, the database connection dialog ("数据库连接信息"): a modal
// window over the core's ConnectDialog that stays on top. The password box
// starts empty and is wiped whenever the window closes.
#pragma once

#include <QDialog>

#include "shell/connect_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel::app {

class Tfrmdbconnect : public QDialog {
  Q_OBJECT

 public:
  // The boxes start with the model's texts; the model outlives the window.
  explicit Tfrmdbconnect(ConnectDialog& model, QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QLabel* Label3;
  QLineEdit* Edit3;
  QLabel* Label5;
  QPushButton* bt1;
  QPushButton* bt2;

  // The close box and Escape end here too: the dialog is cancelled.
  void reject() override;
  // Every way the window closes passes here; the password box is wiped.
  void done(int result) override;

 public slots:
  // Copies the boxes into the model and connects; the window closes only when
  // the model says it connected (a failure was already shown to the user).
  void bt1Click();
  void bt2Click();

 private:
  ConnectDialog& model_;
};

}  // namespace kestrel::app

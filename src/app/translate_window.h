// TFRMTRANSLATE: the English texts beside the local ones in a two-column grid;
// SAVE writes the local list to locallan, EXIT drops unsaved edits.
#pragma once

#include <QDialog>

#include "common/string_grid.h"
#include "i18n/locallan.h"
#include "i18n/message_table.h"

class QPushButton;
class QTableView;

namespace kestrel::app {

class StringGridModel;

class TFRMTRANSLATE : public QDialog {
  Q_OBJECT

 public:
  // local is changed in place by SAVE; paths says where the file is written.
  TFRMTRANSLATE(const MessageList& english, MessageList& local,
                LocallanPaths paths = LocallanPaths::Default(), QWidget* parent = nullptr);
  ~TFRMTRANSLATE() override;

  QTableView* StringGrid1;
  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void Button1Click();
  void Button2Click();

 protected:
  // Remembers the window's size and place however it closes.
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();

  const MessageList& english_;
  MessageList& local_;
  LocallanPaths paths_;
  StringGrid grid_;
  StringGridModel* gridModel_;
};

}  // namespace kestrel::app

// The export commands in the window over the sample database: "5 export table
// script" writes SCOTT.EMP's script, "6 export data" writes its dump file into
// the chosen folder, and the tree's popup writes a procedure's source. The
// window's own dialogs are answered as a user would answer them.

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/main_window.h"
#include "app_fixture.h"

namespace kestrel::app {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExportWindowTest : public SampleDatabaseTest {
 protected:
  void SetUp() override {
    // Answers whatever modal dialog comes up: file dialogs with the next
    // queued path, Yes/No questions with Yes, message boxes with OK (kept).
    answerer_.callOnTimeout([this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A dialog is answered once it has been up for a whole tick, so its own
      // start-up (which selects the suggested name) is over.
      if (modal != seen_) {
        seen_ = modal;
        return;
      }
      seen_ = nullptr;
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        if (paths_.empty()) return dialog->reject();
        // The name box takes a whole path, as a user may type one; it wins
        // over the folder the dialog remembered from earlier runs.
        const QString path = QString::fromStdString(paths_.front());
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
        dialog->selectFile(path);
        paths_.pop_front();
        QMetaObject::invokeMethod(dialog, "accept");
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messages_ += box->text() + "\n";
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) return yes->click();
        box->accept();
      }
    });
    answerer_.start(20);
  }

  // Opens the nodes on path below "USERS" one after the other, as clicks do.
  static void openPath(TForm1& form, const std::vector<std::string>& path) {
    NodeId node = form.model().TreeView1.Root();
    for (const std::string& text : path) {
      NodeId next = -1;
      for (NodeId child : form.model().TreeView1.Node(node).children) {
        if (form.model().TreeView1.Node(child).text == text) next = child;
      }
      ASSERT_GE(next, 0) << text;
      form.openTreeNode(next);
      node = next;
    }
  }

  QTimer answerer_;
  QWidget* seen_ = nullptr;
  std::deque<std::string> paths_;
  QString messages_;
};

TEST_F(ExportWindowTest, ScriptDumpAndStoredCodeFromTheWindow) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;

  openPath(form, {"SCOTT", "TABLE", "EMP"});
  paths_ = {out.file("emp.txt")};
  form.Button5->click();
  EXPECT_EQ(ReadFile(out.file("emp.txt")).rfind("create table EMP( \r\nEMPNO number (4,0) null,", 0),
            0u)
      << messages_.toStdString();

  paths_ = {out.dir()};
  form.Button3->setFocus();
  form.Button3->click();
  const std::string dump = ReadFile(out.file("EMP.dmp"));
  ASSERT_GT(dump.size(), 2324u) << messages_.toStdString();
  EXPECT_EQ(static_cast<unsigned char>(dump[0]), 0x03);
  EXPECT_NE(dump.find("CREATE TABLE \"EMP\""), std::string::npos);

  openPath(form, {"HR", "PROCEDURE", "SECURE_DML"});
  paths_ = {out.file("secure_dml.txt")};
  form.N1Click();
  EXPECT_EQ(ReadFile(out.file("secure_dml.txt")).rfind("create PROCEDURE", 0), 0u)
      << messages_.toStdString();
  EXPECT_TRUE(messages_.contains("success"));
}

}  // namespace
}  // namespace kestrel::app

// A workspace whose log, locallan folders and settings belong to the test, and
// a way to answer the modal window a click is about to open.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/language_window.h"
#include "app/main_window.h"
#include "i18n/message_table.h"
#include "shell/workspace.h"
#include "test_temp_dir.h"

namespace kestrel::app {

class AppTest : public ::testing::Test {
 protected:
  AppTest() : ws_(EventLog(logDir_.dir()), Settings{}) {}

  ChooserSetup setup(std::int16_t langId = 1033) const {
    return {LocallanPaths{exeDir_.dir(), configDir_.file("kestrel")}, langId};
  }
  std::string locallanPath() const { return exeDir_.file("locallan"); }

  // Calls act with the modal window once it is up (the click that opens it
  // only returns after act has closed it).
  static void OnNextModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        poll->stop();
        poll->deleteLater();
        act(modal);
      }
    });
    poll->start(10);
  }

  test_util::TempDir exeDir_, configDir_, logDir_;
  Workspace ws_;
};

// The window over the sample database the builder's command writes once per
// suite, in English.
class SampleDatabaseTest : public AppTest {
 protected:
  static void SetUpTestSuite() {
    sample_ = new test_util::TempDir;
    const std::string command =
        std::string(ORAGEN_PATH) + " sample '" + sample_->dir() + "' > /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  }
  static void TearDownTestSuite() {
    delete sample_;
    sample_ = nullptr;
  }

  SampleDatabaseTest() {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
  }

  // Shows the window and runs "2 tables" on the sample.
  static void LoadSample(TForm1& form) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.model().Edit1 = sample_->file("system01.dbf");
    form.model().ListBox1 = {sample_->file("users01.dbf"), sample_->file("users02.dbf")};
    form.syncFromModel();
    form.Button1->click();
    ASSERT_TRUE(form.Button2->isEnabled());
  }

  // Opens the nodes on path below "USERS" one after the other, as clicks do;
  // returns the last one.
  static NodeId openPath(TForm1& form, const std::vector<std::string>& path) {
    NodeId node = form.model().TreeView1.Root();
    for (const std::string& text : path) {
      NodeId next = -1;
      for (NodeId child : form.model().TreeView1.Node(node).children) {
        if (form.model().TreeView1.Node(child).text == text) next = child;
      }
      EXPECT_GE(next, 0) << text;
      if (next < 0) return node;
      form.openTreeNode(next);
      node = next;
    }
    return node;
  }

  // The texts of a tree node's children, in tree order.
  static std::vector<std::string> childTexts(TForm1& form, NodeId node) {
    std::vector<std::string> texts;
    for (NodeId child : form.model().TreeView1.Node(node).children) {
      texts.push_back(form.model().TreeView1.Node(child).text);
    }
    return texts;
  }

  static inline test_util::TempDir* sample_ = nullptr;
};

}  // namespace kestrel::app

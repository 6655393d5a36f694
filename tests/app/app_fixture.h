// A workspace whose log, locallan folders and settings belong to the test, and
// a way to answer the modal window a click is about to open.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "app/language_window.h"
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

}  // namespace kestrel::app

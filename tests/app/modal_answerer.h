// Answers the modal windows a command opens while it runs, from queues: file
// dialogs and the folder browser with whole paths, Yes/No questions in order,
// questions with buttons of their own by the caption to click, message boxes
// with OK (their texts kept), and other windows through a hook.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace kestrel::app {

class ModalAnswerer {
 public:
  // yesWhenOut: the answer to a Yes/No question once `answers` has run out.
  explicit ModalAnswerer(bool yesWhenOut) : yesWhenOut_(yesWhenOut) {
    timer_.callOnTimeout([this] { answer(); });
    timer_.start(20);
  }

  std::deque<std::string> paths;  // file dialogs and folder browsers; none left: cancel
  std::deque<bool> answers;       // Yes/No questions, in order
  // Questions with buttons of their own: the caption of the button to click,
  // in order; none left (or no such button): Esc, backing out.
  std::deque<QString> choices;
  QString messages;               // the text of every message box, one a line
  // Every file dialog and folder browser as "title|start folder|filters".
  QStringList fileDialogs;
  // Called with each message box before it is answered.
  std::function<void(QMessageBox*)> onMessageBox;
  // Any other modal window; the message boxes it opens are answered as usual.
  std::function<void(QWidget*)> other;

 private:
  void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    // A window is answered once it has been up for a whole tick, so its own
    // start-up (a file dialog selecting the suggested name) is over.
    if (modal != seen_) {
      seen_ = modal;
      return;
    }
    seen_ = nullptr;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      fileDialogs << dialog->windowTitle() + "|" + dialog->directory().absolutePath() + "|" +
                         dialog->nameFilters().join(";;");
      if (paths.empty()) return dialog->reject();
      // The name box takes a whole path, as a user may type one; it wins over
      // the folder the dialog remembered from earlier runs.
      const QString path = QString::fromStdString(paths.front());
      paths.pop_front();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
      dialog->selectFile(path);
      QMetaObject::invokeMethod(dialog, "accept");
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages += box->text() + "\n";
      if (onMessageBox) onMessageBox(box);
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        const bool sayYes = answers.empty() ? yesWhenOut_ : answers.front();
        if (!answers.empty()) answers.pop_front();
        return (sayYes ? yes : box->button(QMessageBox::No))->click();
      }
      if (box->button(QMessageBox::Ok) == nullptr) {
        const QString choice = choices.empty() ? QString() : choices.front();
        if (!choices.empty()) choices.pop_front();
        for (QAbstractButton* button : box->buttons()) {
          if (!choice.isEmpty() && button->text() == choice) return button->click();
        }
        return (void)QTest::keyClick(box, Qt::Key_Escape);
      }
      box->accept();
    } else if (modal != nullptr && other) {
      other(modal);
    }
  }

  bool yesWhenOut_;
  QTimer timer_;
  QWidget* seen_ = nullptr;
};

}  // namespace kestrel::app

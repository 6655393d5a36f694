// The connection dialog window: three labelled boxes, the red note, ok and cancel.
#include "app/connect_dialog_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "app/widget_factory.h"

namespace kestrel::app {

// The server and user boxes start with the model's Edit1 and Edit2 texts, while the password box
// stays empty; the focus starts on the server box.
Tfrmdbconnect::Tfrmdbconnect(ConnectDialog& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setObjectName(QStringLiteral("Tfrmdbconnect"));
  setWindowTitle(QString::fromUtf8(kConnectDialogCaption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);

  Label1 = MakeControl<QLabel>(this, "Label1");
  Label1->setText(QString::fromUtf8(kConnectServerLabel));
  Edit1 = MakeControl<QLineEdit>(this, "Edit1");
  Edit1->setText(ToQString(model_.Edit1));
  Label2 = MakeControl<QLabel>(this, "Label2");
  Label2->setText(QString::fromUtf8(kConnectUserLabel));
  Edit2 = MakeControl<QLineEdit>(this, "Edit2");
  Edit2->setText(ToQString(model_.Edit2));
  Label3 = MakeControl<QLabel>(this, "Label3");
  Label3->setText(QString::fromUtf8(kConnectPasswordLabel));
  Edit3 = MakeControl<QLineEdit>(this, "Edit3");
  Edit3->setEchoMode(QLineEdit::Password);
  // The password is typed each time; nothing is filled in for the user.
  Edit3->clear();
  Label5 = MakeControl<QLabel>(this, "Label5");
  Label5->setText(QString::fromUtf8(kConnectTableNote));
  PaintTextRed(Label5);
  bt1 = MakeControl<QPushButton>(this, "bt1");
  bt1->setText(QString::fromUtf8(kConnectOkCaption));
  // Return in the dialog presses bt1 (ok). bt2 is not auto-default, so when it has the focus it
  // does not take over Return.
  bt1->setDefault(true);
  bt2 = MakeControl<QPushButton>(this, "bt2");
  bt2->setText(QString::fromUtf8(kConnectCancelCaption));
  bt2->setAutoDefault(false);

  auto* boxes = new QGridLayout;
  boxes->addWidget(Label1, 0, 0);
  boxes->addWidget(Edit1, 0, 1);
  boxes->addWidget(Label2, 1, 0);
  boxes->addWidget(Edit2, 1, 1);
  boxes->addWidget(Label3, 2, 0);
  boxes->addWidget(Edit3, 2, 1);
  // Only the column of edit boxes stretches, so a wider window widens the boxes and not the
  // labels.
  boxes->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(bt1);
  buttons->addWidget(bt2);
  auto* page = new QVBoxLayout(this);
  page->addLayout(boxes);
  page->addWidget(Label5);
  page->addLayout(buttons);

  connect(bt1, &QPushButton::clicked, this, &Tfrmdbconnect::bt1Click);
  connect(bt2, &QPushButton::clicked, this, &Tfrmdbconnect::bt2Click);
  // The width is fixed at 420 and the height comes from the layout's size hint.
  resize(420, sizeHint().height());
  Edit1->setFocus();
}

void Tfrmdbconnect::bt1Click() {
  // The model's bt1Click works from its Edit fields, so the boxes must be copied into them before
  // that call.
  model_.Edit1 = ToStdString(Edit1->text());
  model_.Edit2 = ToStdString(Edit2->text());
  model_.Edit3 = ToStdString(Edit3->text());
  model_.bt1Click();
  // The session holds the password now; the model's copy is not kept.
  model_.Edit3.clear();
  // If the model is not closed, the dialog stays open with the boxes as typed, so the user can
  // correct them and press ok again.
  if (model_.closed()) accept();
}

// Cancel goes through reject, so the model's bt2Click runs as it does for Escape and the close
// box.
void Tfrmdbconnect::bt2Click() { reject(); }

void Tfrmdbconnect::reject() {
  model_.bt2Click();
  // QDialog::reject ends in done, which wipes the password box.
  QDialog::reject();
}

// Both accept and reject end here, so the password box is wiped whichever way the dialog closes.
void Tfrmdbconnect::done(int result) {
  Edit3->clear();
  QDialog::done(result);
}

}  // namespace kestrel::app

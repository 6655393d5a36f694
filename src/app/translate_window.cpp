// The translation editor window.
#include "app/translate_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt_text.h"
#include "app/string_grid_model.h"
#include "app/widget_factory.h"
#include "app/window_placement.h"
#include "i18n/translation.h"

namespace kestrel::app {

TFRMTRANSLATE::TFRMTRANSLATE(const MessageList& english, MessageList& local, LocallanPaths paths,
                             QWidget* parent)
    : QDialog(parent), english_(english), local_(local), paths_(std::move(paths)) {
  setObjectName(QStringLiteral("TFRMTRANSLATE"));
  setWindowTitle(QStringLiteral("TRANSLATE THIS APPLICATION INTO MY LANGUAGE"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);

  StringGrid1 = MakeControl<QTableView>(this, "StringGrid1");
  gridModel_ = new StringGridModel(grid_, this);
  gridModel_->setEditableColumns({1});
  gridModel_->setFixedColumns(1);  // the English texts
  StringGrid1->setModel(gridModel_);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->horizontalHeader()->setDefaultSectionSize(600);
  Button1 = MakeControl<QPushButton>(this, "Button1");
  Button1->setText(QStringLiteral("SAVE"));
  Button2 = MakeControl<QPushButton>(this, "Button2");
  Button2->setText(QStringLiteral("EXIT"));
  Button1->setAutoDefault(false);
  Button2->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* page = new QVBoxLayout(this);
  page->addWidget(StringGrid1, 1);
  page->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &TFRMTRANSLATE::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFRMTRANSLATE::Button2Click);
  FormCreate();
  PlaceOnScreen(this, QSize(1240, 700), QStringLiteral("TranslateWindow"));
  // Each column 600 pixels wide while that fits beside the other; on a
  // smaller screen both share the width, so the local texts stay in view.
  const int room = (width() - 40) / 2;
  StringGrid1->horizontalHeader()->setDefaultSectionSize(std::min(600, std::max(room, 120)));
  // The user is here to type the local texts: the focus starts in that column.
  StringGrid1->setCurrentIndex(gridModel_->index(0, 1));
  StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TFRMTRANSLATE::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window manager's frame is known a moment after the window is mapped.
  QTimer::singleShot(200, this, [this] { KeepInsideScreen(this); });
}

void TFRMTRANSLATE::done(int result) {
  RememberPlacement(this, QStringLiteral("TranslateWindow"));
  QDialog::done(result);
}

TFRMTRANSLATE::~TFRMTRANSLATE() {
  // The view is destroyed after grid_ (by the QDialog base); detach it first.
  StringGrid1->setModel(nullptr);
}

void TFRMTRANSLATE::FormCreate() {
  FillTranslationGrid(grid_, english_, local_);
  gridModel_->refresh();
}

void TFRMTRANSLATE::Button1Click() {
  const Status saved = SaveTranslation(grid_, english_.size(), local_, paths_.SavePath());
  // The new texts stay in memory; the window stays open so the user can try again.
  if (!saved.ok())
    QMessageBox::critical(this, QStringLiteral("KESTREL"), ToQString(saved.message()));
}

void TFRMTRANSLATE::Button2Click() { reject(); }

}  // namespace kestrel::app

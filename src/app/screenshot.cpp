// Walks through the windows and saves a picture of each.
#include "app/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "app/connect_dialog_window.h"
#include "app/main_window.h"
#include "app/qt_interaction.h"
#include "app/qt_text.h"
#include "app/translate_window.h"
#include "shell/main_form_actions.h"

namespace kestrel::app {
namespace {

// Lets the window system map and paint what was just shown.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(400, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Save(QWidget* window, const QString& path) {
  Settle();
  return window->grab().save(path, "PNG");
}

// The whole screen, to see where the windows were placed and that they fit.
bool SaveScreen(const QString& path) {
  Settle();
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr && screen->grabWindow(0).save(path, "PNG");
}

// The child of parent with this text, else its first child.
std::optional<NodeId> ChildNamed(const ObjectTree& tree, NodeId parent, const std::string& text) {
  const auto& children = tree.Node(parent).children;
  for (NodeId id : children) {
    if (tree.Node(id).text == text) return id;
  }
  if (children.empty()) return std::nullopt;
  return children.front();
}

// Loads the datafiles ("2 tables") and opens the node at nodePath in the tree.
// Without the SYSTEM datafile every file is a user datafile.
bool ShowTable(TForm1* form, const QStringList& datafiles, const QStringList& nodePath,
               bool withoutSystemFile, const QString& path) {
  MainFormModel& model = form->model();
  model.chknosystem = withoutSystemFile;
  model.Edit1 = withoutSystemFile ? std::string() : ToStdString(datafiles.front());
  model.ListBox1.clear();
  for (qsizetype i = withoutSystemFile ? 0 : 1; i < datafiles.size(); ++i)
    model.ListBox1.push_back(ToStdString(datafiles[i]));
  form->syncFromModel();
  // A message box of a failed load would wait for a click that never comes.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  closer.start(1000);
  form->Button1Click();
  const ObjectTree& tree = model.TreeView1;
  NodeId node = tree.Root();
  for (const QString& step : nodePath) {
    const auto child = ChildNamed(tree, node, ToStdString(step));
    if (!child) return false;
    node = *child;
    form->openTreeNode(node);
  }
  return Save(form, path);
}

}  // namespace

int RunScreenshotTour(Workspace& ws, ChooserSetup setup, const QString& dir,
                      const QStringList& datafiles, const QStringList& nodePath,
                      bool withoutSystemFile) {
  QDir().mkpath(dir);
  bool ok = true;
  Tfrmlanguage chooser(ws, setup);
  chooser.show();
  ok &= Save(&chooser, dir + "/language.png");

  TFRMTRANSLATE editor(ws.englishMessages, ws.localMessages, setup.locallan, &chooser);
  editor.show();
  ok &= Save(&editor, dir + "/translate.png");
  SaveScreen(dir + "/screen_translate.png");
  editor.close();

  chooser.Button1Click();
  TForm1* form = chooser.mainForm();
  ok &= Save(form, dir + "/main.png");
  SaveScreen(dir + "/screen_main.png");
  Edit2Enter(ws);
  for (char key : ws.settings.accessCode) Edit2KeyPress(ws, form->model(), key);
  form->syncFromModel();
  ok &= Save(form, dir + "/main_panel.png");

  // The About box is modal: picture it from inside its own event loop.
  QTimer::singleShot(400, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      ok &= box->grab().save(dir + "/about.png", "PNG");
      box->close();
    } else {
      ok = false;
    }
  });
  form->BitBtn2Click();

  // The open dialog as "1.1 add …" shows it: Qt's own dialog, in the chosen language.
  QTimer::singleShot(600, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      ok &= dialog->grab().save(dir + "/open_dialog.png", "PNG");
      dialog->close();
    } else {
      ok = false;
    }
  });
  QtInteraction(form, nullptr).chooseOpenFiles(ws.text(Msg::kChooseUserFile));

  // The connection dialog as the data export shows it, before anything is typed.
  QtInteraction connectUi(form, nullptr);
  ConnectDialog connectModel(ws, connectUi);
  Tfrmdbconnect connectWindow(connectModel, form);
  connectWindow.show();
  ok &= Save(&connectWindow, dir + "/connect.png");
  connectWindow.close();

  if (!datafiles.isEmpty()) {
    ok &= ShowTable(form, datafiles, nodePath, withoutSystemFile, dir + "/main_table.png");
    SaveScreen(dir + "/screen_table.png");
  }
  return ok ? 0 : 1;
}

}  // namespace kestrel::app

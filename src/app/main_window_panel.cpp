// The professional options panel (GroupBox1), hidden until the access code is typed.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/main_window.h"
#include "app/widget_factory.h"

namespace kestrel::app {

// Builds GroupBox1 and fills it: three small lambdas make check boxes, labels and edit boxes as
// children of the group through MakeControl, each with its object name and a caption read as
// UTF-8, and every edit box is capped at 140 pixels wide. The check boxes and edits are kept in
// the window's members, where checkBoxFields and editFields pair them with model fields. The
// labels are created inline and not kept. A QGridLayout places everything in four rows; Edit14
// spans columns 3 and 4. The stretch on the otherwise empty column 7 takes the spare width, so the
// controls stay packed at the left.
void TForm1::createProfessionalPanel() {
  GroupBox1 = MakeControl<QGroupBox>(central_, "GroupBox1");
  GroupBox1->setTitle(QStringLiteral("专业选项"));
  QGroupBox* g = GroupBox1;

  auto check = [g](const char* name, const char* caption) {
    auto* box = MakeControl<QCheckBox>(g, name);
    box->setText(QString::fromUtf8(caption));
    return box;
  };
  auto label = [g](const char* name, const char* caption) {
    auto* text = MakeControl<QLabel>(g, name);
    text->setText(QString::fromUtf8(caption));
    return text;
  };
  auto edit = [g](const char* name) {
    auto* box = MakeControl<QLineEdit>(g, name);
    box->setMaximumWidth(140);
    return box;
  };

  chkseghead = check("chkseghead", "from seg");
  CheckBox4 = check("CheckBox4", "空闲页不计算");
  CheckBox2 = check("CheckBox2", "指定ID");
  edit5 = edit("edit5");
  CheckBox3 = check("CheckBox3", "从指定页开始导");
  Edit10 = edit("Edit10");
  Edit9 = edit("Edit9");
  Edit12 = edit("Edit12");
  Edit13 = edit("Edit13");
  CheckBox6 = check("CheckBox6", "date");
  CheckBox5 = check("CheckBox5", "只导有记录");
  CheckBox9 = check("CheckBox9", "IMP to DB");
  Edit14 = edit("Edit14");
  CheckBox8 = check("CheckBox8", "jump pageid");
  Edit11 = edit("Edit11");
  logdetail = check("logdetail", "log detail");
  chksalvage = check("chksalvage", "salvage");
  chksalvage->setToolTip(QStringLiteral(
      "Take the whole, decodable rows of blocks whose checksum fails (counted as salvaged)"));
  chkdeleted = check("chkdeleted", "deleted rows");
  chkdeleted->setToolTip(QStringLiteral(
      "Show the deleted rows whose bytes are still in their blocks instead of the live rows"));

  auto* grid = new QGridLayout(g);
  grid->addWidget(chkseghead, 0, 0);
  grid->addWidget(CheckBox4, 0, 1);
  grid->addWidget(CheckBox2, 0, 2);
  grid->addWidget(label("auidLabel", "auid"), 0, 3, Qt::AlignRight);
  grid->addWidget(edit5, 0, 4);
  grid->addWidget(CheckBox3, 1, 0);
  grid->addWidget(Edit10, 1, 1);
  grid->addWidget(Edit9, 1, 2);
  grid->addWidget(label("colLabel", "col"), 1, 3, Qt::AlignRight);
  grid->addWidget(Edit12, 1, 4);
  grid->addWidget(label("maxidLabel", "maxid"), 1, 5, Qt::AlignRight);
  grid->addWidget(Edit13, 1, 6);
  grid->addWidget(CheckBox6, 2, 0);
  grid->addWidget(CheckBox5, 2, 1);
  grid->addWidget(CheckBox9, 2, 2);
  grid->addWidget(Edit14, 2, 3, 1, 2);
  grid->addWidget(CheckBox8, 3, 0);
  grid->addWidget(Edit11, 3, 1);
  grid->addWidget(logdetail, 3, 2);
  grid->addWidget(chksalvage, 3, 3);
  grid->addWidget(chkdeleted, 3, 4);
  grid->setColumnStretch(7, 1);
}

}  // namespace kestrel::app

// The main window's state without the window: the value-carrying controls the
// commands read and write, named after the controls. The Qt window shows this
// model and feeds the user's input back into it; tests drive it directly.
#pragma once

#include <string>
#include <vector>

#include "common/string_grid.h"
#include "shell/object_tree.h"

namespace kestrel {

struct MainFormModel {
  // Visible values.
  std::string Edit1;                  // SYSTEM datafile path
  std::vector<std::string> ListBox1;  // user datafile paths
  std::string Edit2;                  // row count of the grid page
  std::string Label2, Label8, Label9, Label12, Label14;
  int Gauge = 0;
  ObjectTree TreeView1;
  StringGrid StringGrid1;

  // Hidden value holders.
  std::string Edit3, Edit4, Edit16;
  StringGrid StringGrid2;

  // Professional options panel (GroupBox1).
  bool chkseghead = true;
  bool CheckBox2 = false;
  std::string edit5;
  bool CheckBox3 = false;
  std::string Edit9 = "Edit9";
  std::string Edit10 = "Edit10";
  std::string Edit11 = "Edit11";
  std::string Edit12 = "1";
  std::string Edit13 = "0";
  std::string Edit14;
  bool CheckBox4 = false;
  bool CheckBox5 = false;
  bool CheckBox6 = false;
  bool CheckBox8 = false;
  bool CheckBox9 = false;
  bool CheckBox12 = false;
  bool logdetail = false;
  bool chksalvage = false;  // "salvage": rows from blocks whose checksum fails
  bool chkdeleted = false;  // "deleted rows": deleted rows still whole, not the live ones
  // Beside the datafile list: no SYSTEM datafile, the user datafiles alone;
  // every table is guessed from its blocks.
  bool chknosystem = false;

  // Enabled states.
  bool BitBtn1Enabled = true;
  bool Button1Enabled = true;
  bool Button2Enabled = false;
  bool Button3Enabled = false;
  bool Button4Enabled = false;
  bool Button5Enabled = false;
  bool Button10Enabled = false;
  bool Button11Enabled = true;
  bool CheckBox2Enabled = false;

  // Visibility.
  bool GroupBox1Visible = false;  // the professional panel
  bool Button2Visible = false;
  bool Edit3Visible = false;
  bool Edit4Visible = false;
  bool Edit16Visible = false;
  bool CheckBox12Visible = false;
  bool popupExists = false;    // the tree's popup menu, made with the panel
  bool popupAutoOpen = false;  // the popup opens on this right click

  // Title of the open dialog until "1.1 add ..." first sets it.
  std::string openDialogTitle = "请选择一个MDF文件";

  // True while a long command runs; the window blocks the other commands.
  bool busy = false;
};

// Professional options as the algorithms read them, mapped from the panel in one place.
struct ProfessionalOptions {
  bool fromSegmentHeaders = true;  // "from seg"
  bool skipFreeBlocks = false;     // "空闲页不计算"
};

ProfessionalOptions OptionsFromForm(const MainFormModel& form);

}  // namespace kestrel

// The export commands in the window over the sample database: "5 export table
// script" writes SCOTT.EMP's script, "6 export data" writes its dump file into
// the chosen folder, and the tree's popup writes a procedure's source. The
// window's own dialogs are answered as a user would answer them.

#include <QPushButton>

#include "app/main_window.h"
#include "app_fixture.h"
#include "modal_answerer.h"

namespace kestrel::app {
namespace {

using test_util::ReadBytes;

class ExportWindowTest : public SampleDatabaseTest {
 protected:
  // File dialogs take the next queued path, questions are answered Yes.
  ModalAnswerer modals_{true};
};

TEST_F(ExportWindowTest, ScriptDumpAndStoredCodeFromTheWindow) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;

  openPath(form, {"SCOTT", "TABLE", "EMP"});
  modals_.paths = {out.file("emp.txt")};
  form.Button5->click();
  EXPECT_EQ(ReadBytes(out.file("emp.txt")).rfind("create table EMP( \r\nEMPNO number (4,0) null,", 0),
            0u)
      << modals_.messages.toStdString();

  modals_.paths = {out.dir()};
  form.Button3->setFocus();
  form.Button3->click();
  const std::string dump = ReadBytes(out.file("EMP.dmp"));
  ASSERT_GT(dump.size(), 2324u) << modals_.messages.toStdString();
  EXPECT_EQ(static_cast<unsigned char>(dump[0]), 0x03);
  EXPECT_NE(dump.find("CREATE TABLE \"EMP\""), std::string::npos);

  openPath(form, {"HR", "PROCEDURE", "SECURE_DML"});
  modals_.paths = {out.file("secure_dml.txt")};
  form.N1Click();
  EXPECT_EQ(ReadBytes(out.file("secure_dml.txt")).rfind("create PROCEDURE", 0), 0u)
      << modals_.messages.toStdString();
  EXPECT_TRUE(modals_.messages.contains("success"));
}

}  // namespace
}  // namespace kestrel::app

#include "shell/open_datafiles.h"

#include "common/trim.h"

namespace kestrel {

OpenRequest OpenRequestFromForm(const MainFormModel& form) {
  const ProfessionalOptions options = OptionsFromForm(form);
  return {std::string(Trim(form.Edit1, kBlanksAndLineEnds)), form.ListBox1,
          options.fromSegmentHeaders, options.skipFreeBlocks, form.chknosystem};
}

OpenStage OpenAndMapDatafiles(Workspace& ws, const OpenRequest& request, Interaction& ui) {
  // Nothing of the table read last may steer this run's reads: an IOT's
  // index-block mode would make the dictionary tables' blocks unfindable.
  ws.table = TableToRead();
  ws.pageLobs.reset();  // before the files it reads go
  ws.partitionName.clear();
  ws.blockList.clear();
  ws.nextBlockIndex = 0;
  OpenEvents events;
  events.refused = [&ws, &ui](const OpenResult& refusal) {
    const std::string text = RefusalText(refusal, ws.text(Msg::kFileOpenError));
    ws.log.write(text);
    ui.showMessage(text);
  };
  events.progress = [&ui](int percent) { ui.progress(percent); };
  events.bitmapFailed = [&ws, &ui] { ui.showMessage(ws.text(Msg::kPfsPageError)); };
  bool blockSizeKnown = false;
  events.blockSizeKnown = [&blockSizeKnown] { blockSizeKnown = true; };
  if (OpenDatabaseFiles(ws, request, ws.log, events).ok()) return OpenStage::kComplete;
  return blockSizeKnown ? OpenStage::kBlockSizeKnown : OpenStage::kNothingOpened;
}

}  // namespace kestrel

/*
 * Lists the log files held by the receiver in a dialog and copies, moves or deletes the selected
 * ones. One static instance serves both the list dialog (FilesProc to OnMessage) and a modal
 * progress box (ProgressProc to OnProgressMessage). Open either stops the bar's polling or starts
 * navigation, and Close undoes whichever it did. A copy reads the selection and the destination
 * folder on the UI thread; the progress box then starts a worker thread that downloads each job
 * inside a receiver command bracket, asks the box about replacing files by sent messages and posts
 * the batch end. A move is a fully successful copy followed by removing each copied log whose size
 * on the receiver still equals the bytes copied.
 */
#include "gps/receiver_files_dlg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/idle_clock.h"
#include "base/program_host.h"
#include "base/text_utils.h"
#include "base/ui/file_browser.h"
#include "base/ui/shell_utils.h"
#include "gps/geodesy_bar.h"
#include "gps/geodesy_host.h"
#include "gps/gps_port.h"
#include "platform/fresh_state.h"

namespace {

// Used only for time estimates: seconds = bytes × 8 / this × 2.
constexpr double kLineBaud = 115200.0;
constexpr int kLongCopySeconds = 30;  // a longer copy is asked about first
// The progress box's "Отмена": the id of the language table's cancel text, as in every dialog.
constexpr int kCancelButton = 4;

// The one dialog object: both window procedures route to it, and Run refuses a second opening
// while its `dialog` handle is set.
TReceiverFilesDlg g_dialog;
const vplat::FreshStateHook kFresh(5, [] { vplat::Renew(g_dialog); });

// Row data kept by each list row, so Selected maps a list item back to its entry in `files` rather
// than relying on the item's position.
struct FileRow : TListRowData {
  int index = 0;  // into the file list
};

std::wstring Wide(const std::string& s) { return AnsiToWideString(s); }

// Returns the button id pressed (IDYES, IDNO or IDCANCEL), under the language table's confirmation
// caption.
int Ask(HWND owner, const std::wstring& text, UINT buttons) {
  return MessageBoxW(owner, text.c_str(), g_Lang.GetText(lang_id::kMsgConf),
                     buttons | MB_ICONQUESTION);
}

// Each message first counts as user activity for the idle clock, then goes to the single instance.
INT_PTR CALLBACK FilesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  g_IdleClock.OnUserInput(message);
  return g_dialog.OnMessage(dialog, message, wParam, lParam);
}

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  g_IdleClock.OnUserInput(message);
  return g_dialog.OnProgressMessage(dialog, message, wParam, lParam);
}

}  // namespace

TReceiverFilesDlg::~TReceiverFilesDlg() {
  // At program exit a worker can no longer be running: the dialog waits for it.
  if (worker_.joinable()) worker_.join();
}

// ---- texts ----------------------------------------------------------------------------------

int TReceiverFilesDlg::EstimateSeconds(int64_t bytes) {
  // Negative sizes count as 0. Example: 1,048,576 bytes → 1,048,576 × 8 / 115200 × 2 ≈ 145.6 s.
  const double seconds = double(std::max<int64_t>(bytes, 0)) * 8.0 / kLineBaud * 2.0;
  // Clamped before the int conversion, which could not hold a larger value.
  if (seconds >= double(INT_MAX)) return INT_MAX;
  // Truncated and never below 1, so a 0-byte file still shows 1 s and 145.6 s becomes 145.
  return std::max(1, int(seconds));
}

std::wstring TReceiverFilesDlg::EstimateText(int64_t bytes) {
  const int seconds = EstimateSeconds(bytes);
  wchar_t text[64];
  // From 60 s up, whole minutes are shown, truncated: 145 s → 2 followed by the minutes text;
  // below that, seconds.
  if (seconds > 59)
    std::swprintf(text, 64, L"%i %ls", seconds / 60, g_Lang.GetText(lang_id::kMsgMin));
  else
    std::swprintf(text, 64, L"%i %ls", seconds, g_Lang.GetText(lang_id::kMsgSec));
  return text;
}

std::wstring TReceiverFilesDlg::SizeText(int32_t size) {
  // A size of 0 or none has no logarithm: it is padded as one digit.
  const int digits = size > 0 ? int(std::log10(double(size))) : 0;
  // Fewer blanks for longer numbers, so shorter sizes are pushed right: 1234 gives digits 3 →
  // int(4 × 1.7) = 6 blanks, and 0 or a negative size gives digits 0 → 11 blanks.
  const int blanks = std::max(0, int((7 - digits) * 1.7));
  // A negative size is shown as "--" instead of a number.
  return std::wstring(size_t(blanks), L' ') + (size < 0 ? L"--" : std::to_wstring(size));
}

// ---- the dialog -----------------------------------------------------------------------------

int TReceiverFilesDlg::Run(HWND owner, HINSTANCE instance) {
  if (g_dialog.dialog) return 0;  // already open
  g_dialog.owner = owner;
  g_dialog.instance = instance;
  // Modal: this returns only after Close has ended the dialog, and 1 is returned whatever the
  // dialog did.
  DialogBoxParamW(instance, MAKEINTRESOURCEW(kTemplate), owner, FilesProc, 0);
  return 1;
}

void TReceiverFilesDlg::Open() {
  // Shell setup for the device: full screen without a menu bar, a Done button, and the input panel
  // lowered.
  SHINITDLGINFO info{};
  info.dwMask = SHIDIM_FLAGS;
  info.hDlg = dialog;
  info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR;
  SHInitDialog(&info);
  RECT area{};
  ProgramHost().FitDialogToMainWindow(&area, dialog);
  g_Lang.TranslateDialog(dialog);
  // The last save folder from the settings file; Close writes the box back under the same key.
  g_Ini.GetStringToDlgItem("JFMSaveFolder", dialog, kFolder);
  TGpsPort* port = g_GreisReceiver.port;
  // With the port already open, the bar's polling is stopped while the dialog is up. pollStopped
  // records whether StopPoll succeeded, so Close restarts only what was actually stopped.
  if (port && port->IsOpen()) {
    portOpenedHere = 0;
    pollStopped = g_GeodesyBar.StopPoll() ? 1 : 0;
  } else {
    // Otherwise navigation is started here, and portOpenedHere tells Close to stop it again.
    portOpenedHere = 1;
    pollStopped = 0;
    if (IGeodesyHost* host = GetGeodesyHost()) host->StartNavigation();
  }
  // Static array; the translated titles are copied in on every Open, at most 99 characters each.
  static TColumnDesc columns[3] = {{L"", 100}, {L"", 62}, {L"", 66}};
  std::wcsncpy(columns[0].title, g_Lang.GetText(lang_id::kDlgDFMFileName), 99);
  std::wcsncpy(columns[1].title, g_Lang.GetText(lang_id::kDlgDFMSize), 99);
  std::wcsncpy(columns[2].title, g_Lang.GetText(lang_id::kDlgDFMLoadTime), 99);
  list.Attach(instance, dialog, columns, 3, kList);
  // A click anywhere in a row selects the whole row.
  if (list.list) SendMessageW(list.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                              LVS_EX_FULLROWSELECT);
  // A plain NMEA receiver gets no receiver commands: no list and no commands.
  const bool ready = g_GreisReceiver.IsReady();
  // Cleared first, so that without a ready receiver the caption falls back to the no-device text.
  description_.clear();
  if (ready) Fill();
  // Copy, move and delete are disabled without a ready receiver; browse and close stay usable.
  EnableCommands(ready);
  // The receiver's own description names the device once it answered.
  const std::wstring device =
      description_.empty() ? g_Lang.GetText(lang_id::kDlgDFMNoDevice) : Wide(description_);
  // The caption is the device description, the language table's joining text, and the port name;
  // without a port the name part is empty.
  std::wstring caption = device + L" " + g_Lang.GetText(lang_id::kDlgDFMOn) + L" " +
                         (port ? port->GetPortName() : L"");
  SetDlgItemTextW(dialog, kCaption, caption.c_str());
}

void TReceiverFilesDlg::EnableCommands(bool on) {
  for (int id : {kCopy, kMove, kDelete}) EnableDlgItem(dialog, id, on ? TRUE : FALSE);
}

void TReceiverFilesDlg::Fill() {
  SetWaitCursor(1);
  list.Clear();
  files.clear();
  description_.clear();
  {
    // One bracket covers both queries, so the description and the list are read in one command
    // session, released when the block ends.
    TCommandBracket bracket(g_GreisReceiver);
    g_GreisReceiver.GetDescription(&description_);
    g_GreisReceiver.ListLogFiles(&files);
  }
  // Each row keeps its index into `files`, so later actions use the receiver's name and size, not
  // the displayed text.
  for (size_t i = 0; i < files.size(); ++i) {
    const std::wstring name = Wide(files[i].name);
    const std::wstring size = SizeText(files[i].size);
    const std::wstring time = EstimateText(files[i].size);
    const wchar_t* texts[3] = {name.c_str(), size.c_str(), time.c_str()};
    auto row = std::make_unique<FileRow>();
    row->index = int(i);
    list.AddRow(texts, 0, std::move(row));
  }
  SetWaitCursor(0);
}

// Returns at most kMaxSelected indices in list order. LVM_GETNEXTITEM is started from -1, which
// begins the search at the first item.
std::vector<int> TReceiverFilesDlg::Selected() const {
  std::vector<int> out;
  if (!list.list) return out;
  int item = -1;
  while (out.size() < size_t(kMaxSelected)) {
    item = int(SendMessageW(list.list, LVM_GETNEXTITEM, WPARAM(item), LVNI_SELECTED));
    if (item < 0) break;
    // Rows without data, or with an index outside `files`, are skipped, so callers may index
    // `files` directly.
    if (const auto* row = static_cast<const FileRow*>(list.GetRowData(item)))
      if (row->index >= 0 && size_t(row->index) < files.size()) out.push_back(row->index);
  }
  return out;
}

void TReceiverFilesDlg::Close() {
  wchar_t folder[256] = {};
  GetDlgItemTextW(dialog, kFolder, folder, 256);
  // Saves the folder box to the settings file for the next Open.
  g_Ini.SetStringFromDlgItem("JFMSaveFolder", dialog, kFolder);
  // Undoes what Open did: navigation started here is stopped; otherwise polling is restarted only
  // if Open stopped it.
  if (portOpenedHere) {
    if (IGeodesyHost* host = GetGeodesyHost()) host->StopNavigation();
  } else if (pollStopped) {
    g_GeodesyBar.RestartPoll();
  }
  list.Clear();
  // The handle is dropped so that Selected sees no list once the window is gone.
  list.list = nullptr;
  files.clear();
  EndDialog(dialog, kClose);
}

// ---- copy -----------------------------------------------------------------------------------

bool TReceiverFilesDlg::CopySelected(std::vector<Job>* jobs) {
  // Each job starts as not copied (-1) and not skipped; a negative listed size adds nothing to the
  // total.
  jobs->clear();
  int64_t total = 0;
  for (int index : Selected()) {
    jobs->push_back({files[size_t(index)].name, -1, false});
    total += std::max<int32_t>(files[size_t(index)].size, 0);
  }
  // Returns false when nothing is selected or a long copy is declined. Example: a total of 600,000
  // bytes → about 83 s, more than 30, so the operator is asked first.
  if (jobs->empty()) return false;
  if (EstimateSeconds(total) > kLongCopySeconds &&
      Ask(dialog, FormatLangText(lang_id::kMsgCopyTimeAndConf, EstimateText(total)),
          MB_YESNO) != IDYES)
    return false;
  // The folder is read here: the worker touches no window.
  wchar_t folder[256] = {};
  GetDlgItemTextW(dialog, kFolder, folder, 256);
  // Cut to 255 bytes and made to end in a backslash, so a destination is folder + name + ".jps";
  // an empty folder becomes a lone backslash.
  folder_ = WideToPath(folder);
  if (folder_.size() > 255) folder_.resize(255);
  if (folder_.empty() || folder_.back() != '\\') folder_ += '\\';
  // Moved into the members the worker reads; the caller's vector gets the jobs back, with their
  // results, once the progress box has closed.
  jobs_ = std::move(*jobs);
  total_ = total;
  done_ = 0;
  batchOk_ = false;
  // Counters and flags are reset before the progress box starts the worker in its WM_INITDIALOG.
  cancel = false;
  // Modal: returns after kBatchDone ends the box, by which time the worker has left its loop; the
  // join then collects the thread.
  DialogBoxParamW(instance, MAKEINTRESOURCEW(kProgressTemplate), dialog, ProgressProc, 0);
  if (worker_.joinable()) worker_.join();
  *jobs = std::move(jobs_);
  // One notice for what the batch left behind (not what the operator skipped).
  std::wstring missing;
  // Lists the jobs left uncopied that the operator did not decline, including those left behind by
  // a cancel or a failure.
  for (const Job& job : *jobs)
    if (job.copied < 0 && !job.skipped) missing += L"\n" + Wide(job.name);
  if (!missing.empty())
    MessageBoxW(dialog, FormatLangText(lang_id::kMsgNotCopied, missing).c_str(), nullptr,
                MB_OK | MB_ICONWARNING);
  // Only a fully successful batch returns true, and MoveSelected removes logs only then.
  lastBatch = batchOk_ ? 1 : 0;
  return batchOk_;
}

// Runs on its own thread and touches no window directly; it only sends or posts to the progress
// box, whose handlers run on the UI thread.
void TReceiverFilesDlg::Worker() {
  bool ok = true;
  // Downloading is set for the whole batch. Every path leaves the loop and reaches the reset
  // below, including cancel and failure.
  g_GreisReceiver.SetDownloading(true);
  {
    TCommandBracket bracket(g_GreisReceiver);
    for (Job& job : jobs_) {
      // Cancel is checked between files; within a file, DownloadLog is given the same flag.
      if (cancel.load()) {
        ok = false;
        break;
      }
      // A refused name marks the batch failed, but the other files still copy. The job stays at
      // -1, so it is reported as not copied and a move never removes it.
      if (!TGreisReceiver::IsSafeLogName(job.name)) {
        ok = false;  // never copied, never removed
        continue;
      }
      const std::string destination = folder_ + job.name + ".jps";
      std::wstring wide = PathToWide(destination);
      // An existing destination is asked about through the box: No skips this file, Yes
      // overwrites, and any other answer ends the batch as failed.
      if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Sent, so the worker blocks until the box returns the button id through DWLP_MSGRESULT.
        const LRESULT answer = SendMessageW(progress, kAskReplace, 0, LPARAM(wide.c_str()));
        if (answer == IDNO) {
          job.skipped = true;
          continue;
        }
        if (answer != IDYES) {
          ok = false;
          break;
        }
      }
      std::wstring name = Wide(job.name);
      SendMessageW(progress, kShowName, 0, LPARAM(name.c_str()));
      // Returns the bytes written, negative on failure; the box's kProgressMessage handler adds
      // each wParam sent to `progress` to done_.
      const int64_t got =
          g_GreisReceiver.DownloadLog(job.name.c_str(), destination.c_str(), progress, &cancel);
      if (got < 0) {
        ok = false;
        break;
      }
      // The byte count a move later compares with the receiver's reported size.
      job.copied = got;
    }
  }
  g_GreisReceiver.SetDownloading(false);
  // A cancel that arrives after the last file still counts as a failed batch.
  batchOk_ = ok && !cancel.load();
  // Set before the post, so that AskCancel's waiting loop can end as soon as it sees it.
  workerDone_ = true;
  // Posted, not sent: a message sent from this thread is handled inside the dialog's wait for
  // messages, which then goes on waiting; a posted one ends that wait, and its loop sees the end.
  PostMessageW(progress, kBatchDone, 0, 0);
}

void TReceiverFilesDlg::AskCancel() {
  // The first request asks, sets the flag and cancels the pending port read so the worker stops
  // soon. Later requests wait a second, then offer to cancel the read again and wait for the
  // worker.
  if (!cancel.load()) {
    if (Ask(progress, g_Lang.GetText(lang_id::kMsgBreakCopyConf), MB_YESNO) != IDYES) return;
    cancel = true;
    if (g_GreisReceiver.port) g_GreisReceiver.port->CancelRead();
    return;
  }
  // A repeated cancel gives the worker a second to finish before asking again.
  Sleep(1000);
  if (workerDone_.load()) return;
  if (Ask(progress, g_Lang.GetText(lang_id::kMsgProcKillConf), MB_YESNO) != IDYES) return;
  // Not killed: the pending read ends and the worker leaves its dialogue; its end closes 172.
  if (g_GreisReceiver.port) g_GreisReceiver.port->CancelRead();
  MSG msg;
  // Messages are pumped while waiting, so the worker's sent messages (replace question, name,
  // progress) are still handled; a worker blocked in SendMessageW could not otherwise finish.
  while (!workerDone_.load()) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
}

INT_PTR TReceiverFilesDlg::OnProgressMessage(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      progress = d;
      g_Lang.TranslateDialog(d);
      // The bar works in KiB, clamped to 1..INT_MAX: 600,000 bytes → a range of 585.
      const int64_t range = std::max<int64_t>(1, std::min<int64_t>(total_ / 1024, INT_MAX));
      SendDlgItemMessageW(d, kBar, PBM_SETRANGE32, 0, LPARAM(range));
      SetDlgItemTextW(d, kPercent, L"0%");
      // Cleared, and `progress` set, before the thread starts, because the worker may send to the
      // box at once.
      workerDone_ = false;
      worker_ = std::thread([this] { Worker(); });
      return TRUE;
    }
    case TGreisReceiver::kProgressMessage: {
      done_ += int64_t(wParam);
      // The position is also in KiB, matching the range. Example: 300,000 of 600,000 bytes →
      // position 292 and 50%.
      SendDlgItemMessageW(d, kBar, PBM_SETPOS, WPARAM(std::min<int64_t>(done_ / 1024, INT_MAX)), 0);
      // A log still growing sends more than was listed: the percent stops at 100.
      const int percent = total_ > 0 ? int(std::min<int64_t>(100, done_ * 100 / total_)) : 0;
      wchar_t text[16];
      std::swprintf(text, 16, L"%i%%", percent);
      SetDlgItemTextW(d, kPercent, text);
      return TRUE;
    }
    case kAskReplace: {
      // The text lives in the worker's frame; it stays valid only because the worker is blocked in
      // SendMessageW until this returns.
      const auto* destination = reinterpret_cast<const wchar_t*>(lParam);
      const int answer =
          Ask(d, FormatLangText(lang_id::kMsgReplaceFileConf, destination), MB_YESNOCANCEL);
      // A dialog procedure returns a message result through DWLP_MSGRESULT, and that value is what
      // the worker's SendMessageW receives.
      SetWindowLongPtrW(d, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    case kShowName:
      SetDlgItemTextW(d, kFileName, reinterpret_cast<const wchar_t*>(lParam));
      return TRUE;
    case kBatchDone:
      // Cleared before the box ends, so no later code uses the closing window's handle.
      progress = nullptr;
      EndDialog(d, 0);
      return TRUE;
    case WM_COMMAND:
      // The close box, Enter and the Cancel button all ask to cancel rather than closing; only
      // kBatchDone ends the box.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kCancelButton) {
        AskCancel();
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- move, delete, browse -------------------------------------------------------------------

void TReceiverFilesDlg::MoveSelected() {
  std::vector<Job> jobs;
  if (!CopySelected(&jobs)) return;  // nothing is removed after a batch that failed
  SetWaitCursor(1);
  {
    TCommandBracket bracket(g_GreisReceiver);
    for (const Job& job : jobs) {
      // Skipped jobs and jobs never copied keep their log.
      if (job.copied < 0 || job.skipped) continue;
      // A log still being written has grown since its copy: it stays on the receiver.
      std::string reply;
      // Queries the log's current size. A reply that is not a number, or that differs from the
      // copied count, keeps the log; for example 4096 bytes copied but 4352 now reported.
      const std::string query = "print,/log/" + job.name + "&size\n";
      if (!g_GreisReceiver.Command(query.c_str(), &reply)) continue;
      char* end = nullptr;
      const long long size = std::strtoll(reply.c_str(), &end, 10);
      if (end == reply.c_str() || size != job.copied) continue;
      g_GreisReceiver.RemoveLog(job.name.c_str());
    }
  }
  SetWaitCursor(0);
  // The list is refilled, so removed logs disappear and the selection is rebuilt.
  Fill();
}

void TReceiverFilesDlg::DeleteSelected() {
  // One confirmation covers the whole selection.
  if (Ask(dialog, g_Lang.GetText(lang_id::kMsgDelConf), MB_YESNO) != IDYES) return;
  SetWaitCursor(1);
  const std::vector<int> selected = Selected();
  {
    TCommandBracket bracket(g_GreisReceiver);
    // Removal results are not checked; the Fill that follows shows what the receiver still lists.
    for (int index : selected) g_GreisReceiver.RemoveLog(files[size_t(index)].name.c_str());
  }
  SetWaitCursor(0);
  Fill();
}

void TReceiverFilesDlg::Browse() {
  TFileBrowser browser(dialog, instance);
  wchar_t folder[256] = {};
  GetDlgItemTextW(dialog, kFolder, folder, 256);
  browser.folder = folder;
  // A cancelled browse leaves the folder box unchanged.
  if (!browser.RunFolder(TFileBrowser::kFolderTemplate, nullptr)) return;
  SetDlgItemTextW(dialog, kFolder, browser.folder.c_str());
}

INT_PTR TReceiverFilesDlg::OnMessage(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      dialog = d;
      Open();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kCopy: {
          std::vector<Job> jobs;
          // The result is not needed here: CopySelected has already told the operator what was not
          // copied.
          CopySelected(&jobs);
          return TRUE;
        }
        case kMove:
          MoveSelected();
          return TRUE;
        case kDelete:
          DeleteSelected();
          return TRUE;
        case kBrowse:
          Browse();
          return TRUE;
        case kClose:
        // Enter and Escape also close the dialog, saving the folder first.
        case IDOK:
        case IDCANCEL:
          Close();
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      // Cleared so that Run may open the dialog again.
      dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

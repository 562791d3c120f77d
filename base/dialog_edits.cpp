/*
 * Records settings writes for the one watched TStoreEdits. The store's observer calls the static
 * OnWrite, which finds that object through a file-level pointer and passes the key's current value
 * to the edits, marked as the dialog's own or not. Cancel writes TakeBack's values back into the
 * store.
 */
#include "base/dialog_edits.h"

#include "base/ini_file.h"
#include "platform/win.h"

TOwnWrites::TScope::TScope(TOwnWrites& owner) : owner_(owner) {
  // Only the outermost scope records the modal loop depth.
  if (owner_.depth_++ == 0) owner_.loop_ = vplat::ModalLoopDepth();
}
TOwnWrites::TScope::~TScope() { --owner_.depth_; }

bool TOwnWrites::Now() const { return depth_ > 0 && vplat::ModalLoopDepth() == loop_; }

namespace {
TStoreEdits* g_watching = nullptr;  // the one store watched now
}  // namespace

TStoreEdits::~TStoreEdits() { End(); }

void TStoreEdits::Begin() {
  End();
  edits_.Begin();
  g_watching = this;
  store_.SetWriteObserver(OnWrite);
}

void TStoreEdits::End() {
  if (g_watching != this) return;
  store_.SetWriteObserver(nullptr);
  g_watching = nullptr;
  edits_.Begin();
}

bool TStoreEdits::Watching() const { return g_watching == this; }

void TStoreEdits::OnWrite(const char* key) {
  TStoreEdits* self = g_watching;
  if (!self || !key) return;
  std::optional<std::string> before;
  // SetString calls the observer before changing the value, so this reads the value being
  // replaced; an absent key stays nullopt, and Cancel removes it.
  if (const char* value = self->store_.FindKey(key)) before = value;
  self->edits_.Write(key, before, self->own.Now());
}

void TStoreEdits::Cancel() {
  const bool watching = Watching();
  if (watching) store_.SetWriteObserver(nullptr);
  for (const auto& [key, value] : edits_.TakeBack()) {
    if (value)
      store_.SetString(key.c_str(), value->c_str());
    else
      store_.RemoveKey(key.c_str());
  }
  if (watching) store_.SetWriteObserver(OnWrite);
}

// What a dialog with OK and Cancel has changed, so that Cancel gives back exactly that.
//
// A dialog works on what it edits in three steps: the user's changes (and whatever the dialog
// itself puts in force before OK: an Apply, a file loaded by a browse) are the dialog's writes;
// OK or Apply makes them the program's (Commit); Cancel puts back, for each value the dialog wrote
// since the last commit, the value that stood just before its write (TakeBack). A write made by
// anyone else while the dialog is open (a timer, the receiver, a bar storing its value inside a
// browser's modal loop) is never the dialog's: it stays, and a value the dialog wrote and someone
// else wrote after it is no longer the dialog's to put back.
//
// Invariants:
//   - A value is the dialog's exactly from its first write by the dialog after a commit (its
//     `before` then is the value as it stood, written by whoever wrote it last) until the next
//     commit, or until anyone else writes it.
//   - TakeBack answers each key once, newest first, and leaves nothing owned.
//   - Whether a write is the dialog's is decided by TOwnWrites: inside a scope that the dialog's
//     handlers hold, and in the modal loop where the scope was taken (a message box, browser or
//     menu opened from a handler runs other windows' timers; their writes are not the dialog's).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TIniFile;

// Whether a write made now is the dialog's own.
class TOwnWrites {
 public:
  // Held by the dialog's handlers (its procedure, its pages' procedures) while they run.
  class TScope {
   public:
    explicit TScope(TOwnWrites& owner);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TOwnWrites& owner_;
  };
  // Inside a scope, and in the modal loop the outermost scope was taken in.
  bool Now() const;

 private:
  int depth_ = 0;
  int loop_ = 0;  // the modal loop depth at the outermost scope
};

// The values a dialog wrote since its last commit, keyed by name, each with what it replaced.
// V is the value's type; an absent value (nullopt) is a key that did not exist.
template <class V>
class TDialogEdits {
 public:
  using Value = std::optional<V>;

  // Forgets everything owned: the dialog opens.
  void Begin() { owned_.clear(); }
  // `key` is about to be written; `before` is its value now; `own` whether the write is the
  // dialog's.
  void Write(const std::string& key, const Value& before, bool own) {
    for (auto it = owned_.begin(); it != owned_.end(); ++it) {
      if (it->first != key) continue;
      if (!own) owned_.erase(it);  // someone else's value now: not the dialog's to put back
      return;                      // the dialog's again: the first `before` stands
    }
    if (own) owned_.emplace_back(key, before);
  }
  // OK or Apply: what the dialog wrote is the program's.
  void Commit() { owned_.clear(); }
  bool Owns(const std::string& key) const {
    for (const auto& [k, v] : owned_)
      if (k == key) return true;
    return false;
  }
  // Cancel: each value the dialog wrote and what to put back, newest first; nothing owned after.
  std::vector<std::pair<std::string, Value>> TakeBack() {
    std::vector<std::pair<std::string, Value>> back(owned_.rbegin(), owned_.rend());
    owned_.clear();
    return back;
  }

 private:
  std::vector<std::pair<std::string, Value>> owned_;  // in the order first written
};

// The same for the settings store: while Begin'd, every key set in `store` is told to the edits,
// as the dialog's when `own` says so. One store is watched at a time (the store's observer has
// no context).
class TStoreEdits {
 public:
  explicit TStoreEdits(TIniFile& store) : store_(store) {}
  ~TStoreEdits();
  TStoreEdits(const TStoreEdits&) = delete;
  TStoreEdits& operator=(const TStoreEdits&) = delete;

  void Begin();
  // Stops watching; what is owned is forgotten.
  void End();
  bool Watching() const;
  TOwnWrites own;
  void Commit() { edits_.Commit(); }
  // Puts back in the store every value the dialog wrote since the last commit (a key the dialog
  // made is removed), without counting those writes as anyone's.
  void Cancel();
  bool Owns(const std::string& key) const { return edits_.Owns(key); }

 private:
  static void OnWrite(const char* key);
  TIniFile& store_;
  TDialogEdits<std::string> edits_;
};

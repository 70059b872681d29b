#pragma once
// The door's unit-test fixture: the door layer's (a temporary directory, a
// remote ANSI caller, John Smith, on COM1 with 60 minutes), with the door's own
// state back to its start as well. Helpers build item records and read the
// output back.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/records.h"
#include "door/browse_items.h"
#include "door/door_state.h"
#include "door/erase_item.h"
#include "door/fast_browse.h"
#include "door/leave_message.h"
#include "door/mail_check.h"
#include "door/main_menu.h"
#include "door/post_item.h"
#include "door/screen_helpers.h"
#include "door/search_items.h"
#include "door/startup.h"
#include "doorio/test_fixture.h"

class DoorTest : public DoorLayerTest {
 protected:
  void SetUp() override {
    DoorLayerTest::SetUp();
    ResetDoor();
  }
  void TearDown() override {
    CloseDataFiles();
    DoorLayerTest::TearDown();
  }
  /// Replaces the caller keys still to come.
  void Keys(const std::string& k) { FakeFossil.CallerKeys.assign(k.begin(), k.end()); }
};

/// An item record: blank-padded fields, up to four description lines.
inline ItemRecord Item(const std::string& by, const std::string& date, const std::string& name,
                       const std::vector<std::string>& lines = {}) {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, by);
  SetField(r.DateEntered, date);
  SetField(r.ItemName, name);
  for (size_t i = 0; i < lines.size() && i < 4; ++i) SetField(r.Description[i], lines[i]);
  return r;
}

/// The records as the bytes of an item file.
inline std::string Bytes(const std::vector<ItemRecord>& items) {
  std::string s;
  for (const ItemRecord& r : items) s.append(reinterpret_cast<const char*>(&r), sizeof r);
  return s;
}

/// Writes the item file with these records only.
inline void WriteItems(const std::vector<ItemRecord>& items) {
  WriteBytes(ItemFileName, Bytes(items));
}

/// Visible characters of caller bytes: SGR and cursor sequences left out.
inline std::string Visible(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) ++i;
      continue;
    }
    out += bytes[i];
  }
  return out;
}

/// How many times `what` occurs in `text` (overlaps counted).
inline size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

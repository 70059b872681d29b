#pragma once
// The door's unit-test fixture: a fresh temporary directory entered and
// removed, every program-wide state back to its start, the fake driver and
// clock reset, and a remote ANSI caller, John Smith, on COM1 with 60 minutes.
// Helpers build item records and read back the files a command writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records.h"
#include "door/door_state.h"
#include "door/item_board.h"
#include "door/main_menu.h"
#include "door/messaging.h"
#include "doorio/doorio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_fossil.h"
#include "platform/screen.h"

class DoorTest : public testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/door_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    FakeFossilReset();
    FakeClockReset();
    ResetOutput();
    ResetInput();
    ResetGateway();
    ResetDropFiles();
    ResetSysopKeys();
    ResetDoorState();
    ResetMainMenu();
    ResetMessaging();
    ResetSearch();
    CallerFirstText = "JOHN";
    CallerLastText = "SMITH";
    ComPortText = "COM1";
    SetPortFromText(ComPortText);
    GraphicsFlag = "1";
    MinutesLeftText = "60";
    ClockStart = RoundedMinuteOfDay();
  }
  void TearDown() override {
    CloseDataFiles();
    std::filesystem::current_path(oldCwd_);
    std::filesystem::remove_all(dir_);
  }
  /// Replaces the caller keys still to come.
  void Keys(const std::string& k) { FakeCallerKeys.assign(k.begin(), k.end()); }
  std::string dir_;
  std::filesystem::path oldCwd_;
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

/// Writes `bytes` as the whole file `path`.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

/// Writes the item file with these records only.
inline void WriteItems(const std::vector<ItemRecord>& items) {
  WriteFile(ItemFileName, Bytes(items));
}

/// The whole file, or "" when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string s;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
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

#pragma once
// The first fixture of every unit test that touches files: a temporary
// directory made and entered (the data files are opened by bare name), and
// removed afterwards. The door layer's and the door's fixtures build on it.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/test_files.h"

class TempDirTest : public testing::Test {
 protected:
  void SetUp() override {
    TempDirMake(&temp_);
    ASSERT_FALSE(temp_.path.empty()) << "no temporary directory";
    dir_ = temp_.path;
  }
  void TearDown() override { TempDirRemove(&temp_); }
  std::filesystem::path dir_;

 private:
  TempDir temp_;
};

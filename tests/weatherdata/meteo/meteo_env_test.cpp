// Every test of this suite runs against a temporary device root, so that language lookups and
// file probes never see the user's own files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folders.h"

namespace {

class MeteoEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { root_ = nbtest::MakeTestDeviceRoot("meteo"); }
  void TearDown() override { nbtest::RemoveTestDeviceRoot(root_); }

 private:
  std::filesystem::path root_;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new MeteoEnvironment);

}  // namespace

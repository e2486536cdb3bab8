// Every test of this suite runs against a temporary device root, so that language lookups and
// file probes never see the user's own files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/sys/device_root.h"

namespace {

class MeteoEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("nb_meteo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new MeteoEnvironment);

}  // namespace

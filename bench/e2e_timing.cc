// The count-down program on a live terminal: build/veldan in a pseudo-terminal read by a
// terminal emulator. Loads the program, presses R and measures the wall time until the
// final state is on the screen, the bytes written to the terminal meanwhile, and the
// CPU time the program uses while it then waits for a key.
//
// Run through bench/e2e-timing.sh; it prints figures and checks no times.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/terminal_harness.h"

namespace veldan::e2e {
namespace {

constexpr double kSteps = 40'001'003;

// User plus system CPU time of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(LiveTerminal, CountdownProgram) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("veldan-timing-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(COUNTDOWN_PROGRAM, dir / "1.OBJ", fs::copy_options::overwrite_existing);

  TerminalHarness h;
  h.Start({.env = {"LC_ALL=C.UTF-8"}, .working_directory = dir.string()});
  ASSERT_TRUE(h.WaitFor([&] { return h.Row(25).find(" Z ap") != std::string::npos; }, "start-up"));
  h.Send("L1");
  h.Send(kEnter);
  ASSERT_TRUE(h.WaitFor([&] { return h.Row(3).find("9999") != std::string::npos; }, "the load"));

  std::size_t bytes_before = h.bytes_received();
  double cpu_at_start = CpuSeconds(h.pid());
  auto start = std::chrono::steady_clock::now();
  h.Send("R");
  ASSERT_TRUE(h.WaitFor(
      [&] {
        std::string row = h.Row(23);
        return row.find("output>   0") != std::string::npos &&
               row.find("PC│   16 │    AC│    0") != std::string::npos;
      },
      "the end of the run", std::chrono::minutes(2)));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::size_t bytes = h.bytes_received() - bytes_before;
  double run_cpu = CpuSeconds(h.pid()) - cpu_at_start;

  double cpu_before = CpuSeconds(h.pid());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double idle_cpu = CpuSeconds(h.pid()) - cpu_before;

  std::printf("live terminal: %.3f s wall, %.2f M steps/s, %zu bytes to the terminal\n", seconds,
              kSteps / seconds / 1e6, bytes);
  std::printf("live %.2f ns/step wall, %.2f ns/step CPU\n", seconds * 1e9 / kSteps,
              run_cpu * 1e9 / kSteps);
  std::printf("idle: %.3f s CPU in 3 s of waiting for a key\n", idle_cpu);

  h.Send("e");
  EXPECT_EQ(h.WaitForExit(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veldan::e2e

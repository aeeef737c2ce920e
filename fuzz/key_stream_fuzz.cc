// Fuzz target: any stream of keys into the simulator, headless.
//
// The bytes of an input decode into keys (below), typed ahead: each one is there for the
// next Wait, and for the next Poll of a running program unless a delay holds it back.
// Exit, the break key and a fatal error end the input, as they end the program. Whenever
// the simulator asks for a key, and again at the end, PC and SP must lie within 0..99
// and the screen's cursor within its 25 rows and 80 columns (81: just past a write that
// ended in column 80). Save and Load work in a scratch directory of this process, set
// back to the same few program files before every input that may have saved.
//
//   byte          key
//   0x00 s        the extended key with scan code s (Home 71, Up 72, Left 75, ...)
//   0x01          no key for a while: an escape sequence begun ends (nothing more came
//                 within the escape delay), and the next key stays hidden from
//                 kDelayPolls more polls
//   0x02 c        the character key c, whatever c is
//   0x03          Ctrl+C: the break; it ends the program, as the terminal's key source does
//   0x1A          no key (Ctrl+Z suspends the real program and resumes it)
//   0x80..0xFF    one of kCommonKeys: digits, "-", Enter, Backspace, the cursor keys and
//                 the commands other than Exit
//   other c       the byte c as the terminal sends it, through the terminal's own
//                 KeyDecoder: Enter for 0x0A and 0x0D, Backspace for 0x08 and 0x7F, the
//                 character key c for the rest, and 0x1B begins Esc, an Alt key or an
//                 escape sequence (ESC x, ESC [ 1 ; 3 A, ESC O t, ESC ESC x, ...)
//
// Once an ESC has begun a key, every byte but 0x01, 0x03 and 0x1A goes to the decoder as
// it is, until the key is complete; the end of the input completes it too.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/program_end.h"
#include "command/simulator.h"
#include "command/command_loop.h"
#include "command/finish.h"
#include "command/startup.h"
#include "files/program_format.h"
#include "fuzz_check.h"
#include "terminal/key_decoder.h"

namespace {

using veldan::Key;
using veldan::ProgramEnd;
using veldan::Simulator;

void CheckInvariants(const Simulator& sim) {
  FUZZ_CHECK(sim.machine.PC >= 0 && sim.machine.PC <= 99);
  FUZZ_CHECK(sim.machine.SP >= 0 && sim.machine.SP <= 99);
  FUZZ_CHECK(sim.machine.Operand >= 0 && sim.machine.Operand <= 99);
  const veldan::Screen& screen = sim.console.screen();
  FUZZ_CHECK(screen.cursor_row() >= 1 && screen.cursor_row() <= veldan::kScreenRows);
  FUZZ_CHECK(screen.cursor_column() >= 1 && screen.cursor_column() <= veldan::kScreenColumns + 1);
}

// ---- Keys -------------------------------------------------------------------------------

constexpr int kDelayPolls = 64;
// Polls answered "" once the keys have run out before the input ends: a program in an
// endless loop stops there.
constexpr int kIdlePolls = 10000;

// clang-format off
const Key kCommonKeys[] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-",
    veldan::CharKey(veldan::kEnterCode), veldan::CharKey(veldan::kBackspaceCode),
    veldan::ExtendedKey(veldan::kScanLeft), veldan::ExtendedKey(veldan::kScanRight),
    veldan::ExtendedKey(veldan::kScanUp), veldan::ExtendedKey(veldan::kScanDown),
    veldan::ExtendedKey(veldan::kScanHome), veldan::ExtendedKey(veldan::kScanEnd),
    "R", "C", "O", "L", "S", "Z"};
// clang-format on

struct TypedKey {
  Key key;           // "" for the break
  int hidden_polls;  // polls that do not see it yet
};

std::vector<TypedKey> DecodeKeys(const std::uint8_t* data, std::size_t size) {
  std::vector<TypedKey> keys;
  veldan::KeyDecoder decoder;
  int delay = 0;
  auto add = [&](Key key) {
    keys.push_back({std::move(key), delay});
    delay = 0;
  };
  // A key from the decoder: "" while none is complete; never Esc unless nothing followed
  // the ESC within the escape delay.
  auto decoded = [&](Key key, bool quiet) {
    if (key.empty()) return;
    FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
    FUZZ_CHECK(quiet || key != veldan::CharKey(veldan::kEscCode));
    add(std::move(key));
  };
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == 0x01) {
      if (decoder.Pending()) {
        decoded(decoder.Quiet(), true);
        FUZZ_CHECK(!decoder.Pending());
      }
      delay += kDelayPolls;
    } else if (b == 0x03) {
      add(Key{});
      decoder.Reset();
    } else if (b == 0x1A) {
      // no key
    } else if (decoder.Pending()) {
      decoded(decoder.Feed(b), false);
    } else if (b == 0x00 || b == 0x02) {
      if (++i == size) break;
      const char c = static_cast<char>(data[i]);
      if (b == 0x00) {
        add(Key{'\0', c});
      } else {
        add(c == 0x03 ? Key{} : veldan::CharKey(c));
      }
    } else if (b >= 0x80) {
      add(kCommonKeys[(b - 0x80) % std::size(kCommonKeys)]);
    } else {
      decoded(decoder.Feed(b), false);
    }
  }
  if (decoder.Pending()) decoded(decoder.Quiet(), true);
  return keys;
}

// Thrown when the input's keys are over: the input is done.
struct InputExhausted {};

class NullPresenter final : public veldan::Presenter {
 public:
  void Show(const veldan::Screen&, bool) override {}
  void Bell() override {}
};

class FuzzKeys final : public veldan::KeySource {
 public:
  explicit FuzzKeys(std::vector<TypedKey> keys) : keys_(std::move(keys)) {}
  void Watch(const Simulator& sim) { sim_ = &sim; }

  Key Poll() override {
    CheckInvariants(*sim_);
    if (next_ == keys_.size()) {
      if (++idle_polls_ > kIdlePolls) throw InputExhausted{};
      return "";
    }
    if (keys_[next_].hidden_polls > 0) {
      --keys_[next_].hidden_polls;
      return "";
    }
    return Take();
  }

  Key Wait() override {
    CheckInvariants(*sim_);
    if (next_ == keys_.size()) throw InputExhausted{};
    return Take();
  }

  void Discard() override { next_ = keys_.size(); }

 private:
  Key Take() {
    Key key = std::move(keys_[next_++].key);
    if (key.empty()) veldan::EndProgram(ProgramEnd::Reason::kBreak);
    return key;
  }

  std::vector<TypedKey> keys_;
  std::size_t next_ = 0;
  int idle_polls_ = 0;
  const Simulator* sim_ = nullptr;
};

bool MaySave(const std::vector<TypedKey>& keys) {
  for (const TypedKey& typed : keys) {
    if (typed.key == "S" || typed.key == "s") return true;
  }
  return false;
}

// ---- The scratch directory ----------------------------------------------------------------

std::string ProgramFile(std::initializer_list<int> words) {
  veldan::ProgramWords program{};
  std::size_t k = 0;
  for (int w : words) program[k++] = static_cast<veldan::Word>(w);
  return veldan::ProgramText(program);
}

// The program files every input starts with.
//   1  reads a number, prints it and halts      2  overflows: 30000 + 10000 in AC
//   3  endless loop                             4  a recursion that overruns the stack
//   5  too short: "Input past end of file"      6  40000: "Overflow" on Load
//   7  one byte: Load only beeps                8  a directory; 9  a FIFO
struct SeedFile {
  const char* name;
  std::string bytes;
};

const std::vector<SeedFile>& SeedFiles() {
  static const std::vector<SeedFile> files = {
      {"1.OBJ", ProgramFile({110, 210, 0})},
      {"2.OBJ", ProgramFile({3, 30000, 5, 10000, 0})},
      {"3.OBJ", ProgramFile({1203, 700})},
      {"4.OBJ", ProgramFile({800})},
      {"5.OBJ", "1,2,3\r\n&H1F\r\n2.5\r\n"},
      {"6.OBJ", "40000\r\n"},
      {"7.OBJ", "7"},
  };
  return files;
}

class ScratchDirectory {
 public:
  // In $TMPDIR (fuzz/run.sh points it into its own work directory, gone after the run).
  ScratchDirectory() {
    std::string name = (std::filesystem::temp_directory_path() / "veldan-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) FuzzCheckFailed("cannot create the scratch directory");
    path_ = name;
    Reset();
  }
  ~ScratchDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

  // Everything gone but the seed files, as they were.
  void Reset() {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove_all(entry.path());
    }
    for (const SeedFile& file : SeedFiles()) {
      std::string path = path_ + "/" + file.name;
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, file.bytes.data(), file.bytes.size()) !=
                        static_cast<ssize_t>(file.bytes.size())) {
        FuzzCheckFailed("cannot write a seed file");
      }
      ::close(fd);
    }
    std::filesystem::create_directory(path_ + "/8.OBJ");
    if (::mkfifo((path_ + "/9.OBJ").c_str(), 0644) != 0) FuzzCheckFailed("cannot make the FIFO");
  }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchDirectory directory;

  std::vector<TypedKey> keys = DecodeKeys(data, size);
  const bool may_save = MaySave(keys);
  NullPresenter presenter;
  FuzzKeys source(std::move(keys));
  Simulator sim(presenter, source);
  source.Watch(sim);
  sim.ProgramDirectory = directory.path();

  try {
    veldan::StartSimulator(sim);
    veldan::CommandLoop(sim);
  } catch (const InputExhausted&) {
  } catch (const ProgramEnd& end) {
    CheckInvariants(sim);
    // The last moments, as the program shows them before it ends: "*Break*", the pause.
    try {
      veldan::FinishProgram(sim, end, true, std::chrono::milliseconds(0));
    } catch (const InputExhausted&) {
    }
  }
  CheckInvariants(sim);

  if (may_save) directory.Reset();
  return 0;
}

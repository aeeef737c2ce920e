#include "e2e_support.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

namespace veldan::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The cells of a row of UTF-8 text: one string a character.
std::vector<std::string> SplitCells(std::string_view text) {
  std::vector<std::string> cells;
  for (char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80 && !cells.empty()) {
      cells.back() += byte;
    } else {
      cells.emplace_back(1, byte);
    }
  }
  return cells;
}

std::string JoinCells(const std::vector<std::string>& cells, std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t i = first; i <= last && i < cells.size(); ++i) text += cells[i];
  return text;
}

}  // namespace

std::string Pad(std::string_view text) {
  std::size_t cells = SplitCells(text).size();
  std::string row(text);
  if (cells < 80) row.append(80 - cells, ' ');
  return row;
}

const StartFrame& StartScreenFrame() {
  static const StartFrame frame = [] {
    StartFrame read;
    std::ifstream in(VELDAN_START_SCREEN);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
      if (lines.empty() && line.starts_with("//")) continue;
      lines.push_back(line);
    }
    if (lines.size() != 51) {
      std::cerr << "cannot read the start-up screen from " VELDAN_START_SCREEN "\n";
      std::abort();
    }
    for (std::size_t row = 0; row < 25; ++row) {
      read.rows[row] = lines[row];
      read.reverse[row] = Pad(lines[25 + row]);
    }
    std::istringstream(lines[50]) >> read.cursor.row >> read.cursor.column;
    return read;
  }();
  return frame;
}

std::string StartReverse(int row) { return StartScreenFrame().reverse[row - 1]; }

std::string Cells(const TerminalHarness& h, int row, int first, int last) {
  return JoinCells(SplitCells(h.Row(row)), static_cast<std::size_t>(first - 1),
                   static_cast<std::size_t>(last - 1));
}

std::string BoxText(const TerminalHarness& h, int n) {
  return Cells(h, BoxRow(n), NumberColumn(n), NumberColumn(n) + 3);
}

std::string FieldText(const TerminalHarness& h, int column) {
  return Cells(h, kFieldRow, column, column + 3);
}

int MarkerBox(const TerminalHarness& h) {
  int found = -1;
  for (int row = 0; row < 10; ++row) {
    std::vector<std::string> cells = SplitCells(h.Row(BoxRow(row * 10)));
    for (int column = 0; column < 10; ++column) {
      int n = row * 10 + column;
      if (cells.at(static_cast<std::size_t>(MarkerColumn(n) - 1)) != ">") continue;
      if (found >= 0) return -1;
      found = n;
    }
  }
  return found;
}

void Picture::Put(int row, int column, std::string_view put, bool reverse_video) {
  std::string& line = text.at(static_cast<std::size_t>(row - 1));
  std::vector<std::string> cells = SplitCells(line);
  std::vector<std::string> added = SplitCells(put);
  std::string& map = reverse.at(static_cast<std::size_t>(row - 1));
  for (std::size_t i = 0; i < added.size(); ++i) {
    std::size_t at = static_cast<std::size_t>(column - 1) + i;
    cells.at(at) = added[i];
    map.at(at) = reverse_video ? '#' : ' ';
  }
  line = JoinCells(cells, 0, cells.size() - 1);
}

void Picture::MoveMarker(int from, int to) {
  Put(BoxRow(from), MarkerColumn(from), " ");
  Put(BoxRow(to), MarkerColumn(to), ">", true);
}

std::ostream& operator<<(std::ostream& out, const Picture& picture) {
  out << "cursor at " << picture.cursor << "\n";
  for (std::size_t i = 0; i < picture.text.size(); ++i) {
    out << (i + 1 < 10 ? " " : "") << i + 1 << " |" << picture.text[i] << "|\n";
    if (picture.reverse[i].find('#') != std::string::npos) {
      out << "rv |" << picture.reverse[i] << "|\n";
    }
  }
  return out;
}

Picture Snapshot(const TerminalHarness& h) {
  Picture picture;
  for (int row = 1; row <= h.rows(); ++row) {
    picture.text.push_back(h.Row(row));
    picture.reverse.push_back(h.ReverseMap(row));
  }
  picture.cursor = h.Cursor();
  return picture;
}

Picture StartPicture() {
  Picture picture;
  for (int row = 1; row <= 25; ++row) {
    picture.text.push_back(Pad(kStartScreen[static_cast<std::size_t>(row - 1)]));
    picture.reverse.push_back(StartReverse(row));
  }
  picture.cursor = kStartCursor;
  return picture;
}

::testing::AssertionResult WaitForPicture(TerminalHarness& h, const Picture& picture,
                                          std::string_view what) {
  ::testing::AssertionResult result =
      h.WaitFor([&] { return Snapshot(h) == picture; }, what);
  if (!result) result << "expected:\n" << picture;
  return result;
}

::testing::AssertionResult WaitForStartScreen(TerminalHarness& h) {
  return h.WaitFor(
      [&] { return h.Row(25) == Pad(kStartScreen[24]) && h.Cursor() == kStartCursor; },
      "the menu bar, with the cursor at its end");
}

::testing::AssertionResult WaitForQuiet(TerminalHarness& h, std::chrono::milliseconds quiet) {
  std::size_t seen = h.bytes_received();
  Clock::time_point since = Clock::now();
  return h.WaitFor(
      [&] {
        if (h.bytes_received() != seen) {
          seen = h.bytes_received();
          since = Clock::now();
        }
        return Clock::now() - since >= quiet;
      },
      "the program to stop writing");
}

void PumpFor(TerminalHarness& h, std::chrono::milliseconds duration) {
  Clock::time_point until = Clock::now() + duration;
  (void)h.WaitFor([&] { return Clock::now() >= until; }, "time to pass",
                  duration + std::chrono::milliseconds(1000));
}

std::size_t LeftAlternateScreenAt(const TerminalHarness& h) {
  std::size_t entered = h.transcript().find(kEnterAlternateScreen);
  if (entered == std::string::npos) return std::string::npos;
  return h.transcript().find(kLeaveAlternateScreen, entered);
}

::testing::AssertionResult StartEndlessLoop(TerminalHarness& h) {
  h.Send("1250\r700\rR");
  return h.WaitFor([&] { return BoxText(h, 50) != "   0"; }, "box 50 to count");
}

Launch VeldanIn(const ScratchDirectory& directory) {
  return Launch{.env = {"LC_ALL=C.UTF-8"}, .working_directory = directory.path()};
}

::testing::AssertionResult VeldanSession::Start(const std::function<void(Launch&)>& adjust) {
  Launch launch = VeldanIn(dir);
  if (adjust) adjust(launch);
  h.Start(launch);
  return WaitForStartScreen(h);
}

namespace {

// The fields of /proc/PID/stat after the command name, which may hold blanks and
// parentheses: field 3 (the state) comes first. Empty when there is no such process.
std::vector<std::string> StatFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  std::size_t end_of_name = line.rfind(')');
  if (end_of_name == std::string::npos) return {};
  std::istringstream rest(line.substr(end_of_name + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

char ProcessState(pid_t pid) {
  std::vector<std::string> fields = StatFields(pid);
  return fields.empty() ? '\0' : fields[0][0];
}

double CpuSeconds(pid_t pid) {
  std::vector<std::string> fields = StatFields(pid);
  // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
  if (fields.size() < 13) {
    ADD_FAILURE() << "no CPU times for process " << pid;
    return 0;
  }
  double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool HasEnded(pid_t pid) {
  char state = ProcessState(pid);
  return state == 'Z' || state == 'X' || state == '\0';
}

bool WaitsForInput(pid_t pid) {
  if (ProcessState(pid) != 'S') return false;
  // /proc/PID/syscall: the number of the call the process sleeps in, then its arguments.
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  if (!(in >> call)) return false;  // "running", or no such process
  switch (call) {
    case SYS_read:
    case SYS_ppoll:
    case SYS_pselect6:
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
      return true;
    default:
      return false;  // the pause's first moments sleep in clock_nanosleep
  }
}

int EndPauseWithAKey(TerminalHarness& h) {
  // One key, once the child sleeps waiting for input with the pause on the screen: the
  // keys typed in the pause's first moments are dropped, so a key sent earlier could be
  // lost, and a second key could reach the shell's terminal after the program has
  // restored it, where the terminal echoes it.
  bool waits = h.WaitFor([&] { return HasEnded(h.pid()) || WaitsForInput(h.pid()); },
                         "the program to wait for a key in the pause");
  if (waits && !HasEnded(h.pid())) h.Send("k");
  return h.WaitForExit();
}

int Bells(std::string_view bytes) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
}

}  // namespace veldan::e2e

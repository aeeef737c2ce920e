// What a host of the simulator's session (the page; not the terminal, which shows only the
// screen) is told as the command loop goes, and how it hands the loop work of its own.
//
//   Awaiting(what)    before each wait for a key: what the key is for
//   Stopped(report)   after each Run, Continue or One step: how the machine stopped
//   TakeRequest()     between two commands, after the host's key source has returned
//                     kHostRequestKey: the host's request, carried out as a command
//
// A session with no host (Simulator::Host null) behaves exactly as one with a host that
// never asks anything: the host only listens, and acts only through its requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/keys.h"
#include "base/types.h"
#include "files/program_format.h"
#include "machine/step.h"

namespace veldan {

// What the simulator waits for when it waits for a key.
enum class Awaited : std::uint8_t {
  kCommand,     // a command key, between two commands
  kBoxNumber,   // the rest of a number being typed into the box under the marker
  kInput,       // a number for INP at "input>"
  kFileNumber,  // a file number for Load or Save at "file#>"
  kPause,       // any key at "Hit any key to return to system"
};

// How a command that runs the machine ended.
struct RunReport {
  char command = 'O';   // 'R' Run, 'C' Continue, 'O' One step
  // Why the machine stopped: a Stop other than kGoOn and kOverflow (an overflow ends the
  // program instead); kGoOn when a key stopped a run, or after a step that went on.
  Stop stop = Stop::kGoOn;
  bool by_key = false;         // a key stopped the run; it is carried out next
  std::uint64_t steps = 0;     // the steps that went on
  int pc = 0;                  // the machine as it stands after the stop
  Word ac = 0;
};

// A host's own request for the loop. The only one: put these 100 words into the boxes as
// Load stores them (PC, AC and SP stay).
struct HostRequest {
  ProgramWords boxes{};
};

// The key text that a host's key source returns from a wait for a command (and only from
// one) to hand the loop a request: no key source makes it for a key, which is at most two
// bytes long.
inline constexpr std::string_view kHostRequestKey{"\0\0host", 6};

class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual void Awaiting(Awaited what) = 0;
  virtual void Stopped(const RunReport& report) = 0;
  // The request that kHostRequestKey announced, or none (it was withdrawn meanwhile).
  virtual std::optional<HostRequest> TakeRequest() = 0;
};

}  // namespace veldan

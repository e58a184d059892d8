// The start every entry shares: the floating-point environment, all working
// storage, the device opened, the program run, the device closed.
#pragma once

#include <memory>
#include <new>

#include "console/console.h"
#include "dialogue/program.h"
#include "extended/extended.h"

namespace quelmaris {

// When working storage cannot be had, the program ends at once with this
// status, having printed nothing and changed nothing.
inline constexpr int noStorageStatus = 255;
// When the device cannot be opened: the reason is said on the error output.
inline constexpr int noDeviceStatus = 1;

// Device: a console device with DeviceOpening open() and close().
// sayFailure(reason): says on the error output, in one line, why the device
// could not be opened.
template <typename Device>
int startProgram(void (*sayFailure)(const char* reason)) {
  setFloatingPointEnvironment();

  // All working storage first: if any of it cannot be had, the program ends
  // at once, with nothing printed and the terminal untouched.
  std::unique_ptr<AnswerLine> line(new (std::nothrow) AnswerLine);
  std::unique_ptr<Device> device(new (std::nothrow) Device);
  if (line == nullptr || device == nullptr) return noStorageStatus;

  const DeviceOpening opening = device->open();
  if (!opening.opened) {
    sayFailure(opening.failure);
    return noDeviceStatus;
  }
  Console console{*device, *line};
  const int status = runProgram(console);
  device->close();
  return status;
}

}  // namespace quelmaris

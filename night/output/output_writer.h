// The planner's output written as it is made, through a sink, so that a
// night of many rows is never held whole.
#pragma once

#include <string>
#include <string_view>

namespace quelmaris::night {

// Receives the text in pieces; false when it can no longer be written.
using OutputSink = bool (*)(void* context, std::string_view text);

struct OutputWriter {
  OutputSink sink = nullptr;
  void* context = nullptr;
  std::string pending;
  bool failed = false;
};

// Text appended, handed to the sink once enough has gathered.
void writeText(OutputWriter& writer, std::string_view text);
// The rest handed to the sink; false when any write failed.
bool finishOutput(OutputWriter& writer);

}  // namespace quelmaris::night

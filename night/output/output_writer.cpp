/*
 * Gathers text in the writer and hands it to the sink once at least 64 KiB has built up, with the
 * rest handed over at finishOutput.
 */
#include "night/output/output_writer.h"

namespace quelmaris::night {
namespace {

constexpr std::size_t chunkSize = 1 << 16;

}  // namespace

void writeText(OutputWriter& writer, std::string_view text) {
  writer.pending += text;
  if (writer.pending.size() >= chunkSize) {
    // After one failure the sink is never called again, but pending is still cleared so it does
    // not grow.
    if (!writer.failed && !writer.sink(writer.context, writer.pending)) writer.failed = true;
    writer.pending.clear();
  }
}

bool finishOutput(OutputWriter& writer) {
  if (!writer.pending.empty() && !writer.failed && !writer.sink(writer.context, writer.pending))
    writer.failed = true;
  writer.pending.clear();
  return !writer.failed;
}

}  // namespace quelmaris::night

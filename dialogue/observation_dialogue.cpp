#include "dialogue/observation_dialogue.h"

#include <string_view>

#include "astro/day_count.h"
#include "astro/horizon.h"
#include "astro/observation.h"
#include "astro/sexagesimal.h"
#include "console/line_input.h"
#include "console/numeric_answers.h"
#include "console/text_output.h"
#include "dialogue/observation_report.h"
#include "dialogue/records.h"
#include "dialogue/time_zones.h"

namespace quelmaris {
namespace {

// One state a question; the loops are the transitions between them.
enum class DialogueState {
  AskLatitude,
  AskLongitude,
  ChooseZone,
  AskRa,
  AskDec,
  AskDate,
  AskTime,
  AskTransmissivity,
  BandPass,
  AskAnotherBand,
  AskAnotherTime,
  AskAnotherDate,
  AskAnotherObject,
  AskAnotherSite,
  AskExit,
  Exit,
};

// --- Prompts and answers -------------------------------------------------

// An empty line, the text, a line break: an input prompt, whose answer is
// typed at the start of the next line, or the first line of a two-line one.
void printPromptLine(Console& console, std::string_view text) {
  newLine(console);
  printText(console, text);
  newLine(console);
}

// Field 1 of the answer to a yes/no/exit question, kept as text.
std::string_view readYesNoAnswer(Console& console) {
  return answerField(readAnswerLine(console), 1);
}

// A yes/no/exit question: an empty line and the text; the answer is typed
// right after the text's final blank.
std::string_view askQuestion(Console& console, std::string_view text) {
  newLine(console);
  printText(console, text);
  return readYesNoAnswer(console);
}

Extended fieldValue(std::string_view line, int fieldNumber) {
  return numericValue(answerField(line, fieldNumber));
}

// Fields 1 to 3 of one answer line, each stored as a float as typed.
SexagesimalTriple readTriple(Console& console) {
  std::string_view line = readAnswerLine(console);
  SexagesimalTriple triple;
  triple.first = static_cast<float>(fieldValue(line, 1));
  triple.minutes = static_cast<float>(fieldValue(line, 2));
  triple.seconds = static_cast<float>(fieldValue(line, 3));
  return triple;
}

bool meansYes(std::string_view answer) { return matchesLetter(answer, "Y"); }
bool meansExit(std::string_view answer) { return matchesLetter(answer, "X"); }

// --- The states, in the order of the question loops ------------------------

DialogueState askLatitude(Console& console, DialogueRecords& records) {
  printPromptLine(console, "Input the Latitude of site (D,M,S, S is negative)- ");
  records.site.latitude = angleFromDms(readTriple(console));
  return DialogueState::AskLongitude;
}

DialogueState askLongitude(Console& console, DialogueRecords& records) {
  printPromptLine(console, "Input the Longitude of site (D,M,S, W is negative)- ");
  records.site.longitude = angleFromDms(readTriple(console));
  return DialogueState::ChooseZone;
}

// The menus print their own empty lines.
DialogueState chooseZone(Console& console, DialogueRecords& records) {
  records.site.utOffset = chooseTimeZone(console);
  return DialogueState::AskRa;
}

DialogueState askRa(Console& console, DialogueRecords& records) {
  printPromptLine(console, "Input the RA of object (H,M,S)- ");
  records.object.RA = hoursFromHms(readTriple(console));
  return DialogueState::AskDec;
}

DialogueState askDec(Console& console, DialogueRecords& records) {
  printPromptLine(console, "Input the Dec of object (D,M,S)- ");
  records.object.DEC = angleFromDms(readTriple(console));
  return DialogueState::AskDate;
}

// Every date starts with no earlier time, wherever the date was reached from.
DialogueState askDate(Console& console, DialogueRecords& records) {
  printPromptLine(console, "Input the date (M,D,Y)- ");
  std::string_view line = readAnswerLine(console);
  records.date.month = roundToInt16Wrapped(fieldValue(line, 1));
  records.date.day = roundToInt16(fieldValue(line, 2));
  records.date.year = roundToInt16(fieldValue(line, 3));
  records.previousUT = noPreviousUT;
  return DialogueState::AskTime;
}

// UT is stored for the next-day rule of the time after this one; the
// position is computed with each band, from these same answers.
DialogueState askTime(Console& console, DialogueRecords& records) {
  printPromptLine(console, "Input the local time (H,M,S, 24-hour clock)- ");
  std::string_view line = readAnswerLine(console);
  records.time.hour = roundToInt16(fieldValue(line, 1));
  records.time.minute = static_cast<float>(fieldValue(line, 2));
  records.time.second = static_cast<float>(fieldValue(line, 3));
  records.UT = universalTime(records.time, records.site.utOffset);
  records.transmissivityRequested = false;
  return DialogueState::AskTransmissivity;
}

DialogueState askTransmissivity(Console& console, DialogueRecords& records) {
  printPromptLine(console, "Do you want to calculate the value of");
  printText(console, "Atmospheric Transmissivity (Enter Y or N)? ");
  records.lastAnswer = readYesNoAnswer(console);
  return DialogueState::BandPass;
}

// Reached with lastAnswer from the transmissivity question or, on "Y", from
// the question for another band, which therefore always asks for k.
DialogueState bandPass(Console& console, DialogueRecords& records) {
  if (meansYes(records.lastAnswer)) {
    printPromptLine(console, "Enter a value for the extinction coefficient (k)");
    printText(console, "for the desired spectral band (red, green, etc.):");
    newLine(console);
    records.transmissivityRequested = true;
    records.k = static_cast<float>(fieldValue(readAnswerLine(console), 1));
  }
  // No answer that observe reads changes between the time question and its
  // bands, so every band of a time has the same UT, ELEV and AZM.
  Observation o = observe(records.site, records.object, records.date, records.time,
                          records.previousUT, records.transmissivityRequested, records.k);
  printObservationReport(console, records.date, records.time,
                         HorizonResult{o.ELEV, o.AZM, o.X, o.A},
                         records.transmissivityRequested);
  return DialogueState::AskAnotherBand;
}

DialogueState askAnotherBand(Console& console, DialogueRecords& records) {
  records.lastAnswer =
      askQuestion(console, "Calculate A for another spectral band (Enter Y or N)? ");
  return meansYes(records.lastAnswer) ? DialogueState::BandPass
                                      : DialogueState::AskAnotherTime;
}

// The only place previousUT takes a time: the next time on this date is
// compared with the one just reported.
DialogueState askAnotherTime(Console& console, DialogueRecords& records) {
  records.lastAnswer =
      askQuestion(console, "Do another observation time (Enter Y or N, or X to exit)? ");
  if (meansYes(records.lastAnswer)) {
    records.previousUT = records.UT;
    return DialogueState::AskTime;
  }
  if (meansExit(records.lastAnswer)) return DialogueState::Exit;
  return DialogueState::AskAnotherDate;
}

DialogueState askAnotherDate(Console& console, DialogueRecords& records) {
  records.lastAnswer = askQuestion(console, "Do another date (Enter Y or N, or X to exit)? ");
  if (meansYes(records.lastAnswer)) return DialogueState::AskDate;
  if (meansExit(records.lastAnswer)) return DialogueState::Exit;
  return DialogueState::AskAnotherObject;
}

DialogueState askAnotherObject(Console& console, DialogueRecords& records) {
  records.lastAnswer = askQuestion(console, "Do another object (Enter Y or N, or X to exit)? ");
  if (meansYes(records.lastAnswer)) return DialogueState::AskRa;
  if (meansExit(records.lastAnswer)) return DialogueState::Exit;
  return DialogueState::AskAnotherSite;
}

// X means nothing here: every answer but Y leads to the exit question.
DialogueState askAnotherSite(Console& console, DialogueRecords& records) {
  records.lastAnswer = askQuestion(console, "Do another observing site (Enter Y or N)? ");
  return meansYes(records.lastAnswer) ? DialogueState::AskLatitude : DialogueState::AskExit;
}

// Anything but X goes back to the time question with everything unchanged.
DialogueState askExit(Console& console, DialogueRecords&) {
  std::string_view answer = askQuestion(console, "Enter X to exit: ");
  return meansExit(answer) ? DialogueState::Exit : DialogueState::AskAnotherTime;
}

DialogueState runState(DialogueState state, Console& console, DialogueRecords& records) {
  switch (state) {
    case DialogueState::AskLatitude: return askLatitude(console, records);
    case DialogueState::AskLongitude: return askLongitude(console, records);
    case DialogueState::ChooseZone: return chooseZone(console, records);
    case DialogueState::AskRa: return askRa(console, records);
    case DialogueState::AskDec: return askDec(console, records);
    case DialogueState::AskDate: return askDate(console, records);
    case DialogueState::AskTime: return askTime(console, records);
    case DialogueState::AskTransmissivity: return askTransmissivity(console, records);
    case DialogueState::BandPass: return bandPass(console, records);
    case DialogueState::AskAnotherBand: return askAnotherBand(console, records);
    case DialogueState::AskAnotherTime: return askAnotherTime(console, records);
    case DialogueState::AskAnotherDate: return askAnotherDate(console, records);
    case DialogueState::AskAnotherObject: return askAnotherObject(console, records);
    case DialogueState::AskAnotherSite: return askAnotherSite(console, records);
    case DialogueState::AskExit: return askExit(console, records);
    case DialogueState::Exit: break;
  }
  return DialogueState::Exit;
}

}  // namespace

void runObservationDialogue(Console& console) {
  DialogueRecords records;
  DialogueState state = DialogueState::AskLatitude;
  while (state != DialogueState::Exit) state = runState(state, console, records);
}

}  // namespace quelmaris

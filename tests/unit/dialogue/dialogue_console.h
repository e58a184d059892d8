// A tall in-memory console for whole-screen tests of the dialogue, and a
// builder that writes a session's keys and its expected screen side by side.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "memory_console.h"

namespace quelmaris::testing_support {

// The rows one a line, each ended by a newline, without the empty rows at
// the end.
inline std::string joinedRows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string joined;
  for (const std::string& row : rows) joined += row + "\n";
  return joined;
}

// Every cell starts as this byte, so that a blank the program printed at the
// end of a row stays visible: newLine leaves the rest of a row untouched.
inline constexpr char unwrittenCell = '~';

// 200 rows hold a long session without scrolling, so the whole screen is the
// whole transcript.
struct DialogueConsole {
  static constexpr int columns = 80;
  static constexpr int rows = 200;

  MemoryConsole device{columns, rows};
  AnswerLine line;
  Console console{device, line};

  DialogueConsole() { device.paint(unwrittenCell, 0x07); }

  // The screen as printed: each row up to its last written cell, trailing
  // blanks that were printed included; rows after the last written one are
  // left out.
  std::string screen() const {
    std::vector<std::string> text;
    for (int row = 0; row < rows; ++row) {
      std::string cells = device.rowText(row);
      cells.erase(cells.find_last_not_of(unwrittenCell) + 1);
      text.push_back(cells);
    }
    return joinedRows(std::move(text));
  }
};

// Runs one dialogue over the scripted keys. True when it returned by itself
// (an exit answer), false when it was still asking once the keys ran out.
template <typename Dialogue>
bool runsToExit(Dialogue&& dialogue) {
  try {
    dialogue();
    return true;
  } catch (const EndOfScript&) {
    return false;
  }
}

// A session written the way it reads on the screen: each step adds the
// lines the program prints and the keys the user types. Answers are echoed
// where the prompt left the cursor, and Enter ends their line.
struct Session {
  std::string keys;
  std::vector<std::string> lines;

  std::string screen() const { return joinedRows(lines); }

  Session& printed(std::string_view line) {
    lines.emplace_back(line);
    return *this;
  }
  // The answer typed right after the text on its line, then Enter.
  Session& typed(std::string_view text, std::string_view answer) {
    lines.push_back(std::string(text) + std::string(answer));
    keys.append(answer).append("\r");
    return *this;
  }
  // An input prompt: an empty line, the prompt, the answer on its own line.
  Session& input(std::string_view prompt, std::string_view answer) {
    return printed("").printed(prompt).typed("", answer);
  }
  // A question whose answer is typed right after its final blank.
  Session& ask(std::string_view question, std::string_view answer) {
    return printed("").typed(question, answer);
  }
  // A time zone menu: its heading, its entries, the choice typed at the prompt.
  Session& menu(std::initializer_list<std::string_view> entries, std::string_view prompt,
                std::string_view answer) {
    printed("").printed("Choose the Time Zone:");
    for (std::string_view entry : entries) printed(entry);
    return typed(prompt, answer);
  }

  Session& latitude(std::string_view answer) {
    return input("Input the Latitude of site (D,M,S, S is negative)- ", answer);
  }
  Session& longitude(std::string_view answer) {
    return input("Input the Longitude of site (D,M,S, W is negative)- ", answer);
  }
  Session& regionMenu(std::string_view answer) {
    return menu({"  1: Zones in U.S./North America", "  2: Zones in Europe", "  3: Zones in Australia",
                 "  4: Others"},
                "Enter the number (1, 2, 3 or 4) of the choice: ", answer);
  }
  Session& northAmericaMenu(std::string_view answer) {
    return menu({"  1: Atlantic Daylight Time", "  2: Atlantic Standard Time", "  3: Eastern Daylight Time",
                 "  4: Eastern Standard Time", "  5: Central Daylight Time", "  6: Central Standard Time",
                 "  7: Mountain Daylight Time", "  8: Mountain Standard Time", "  9: Pacific Daylight Time",
                 " 10: Pacific Standard Time", " 11: Alaska Daylight Time", " 12: Alaska Standard Time",
                 " 13: Hawaii-Aleutian Standard Time", " 14: Samoa Standard Time"},
                "Enter the number (1-14) of the choice: ", answer);
  }
  Session& europeMenu(std::string_view answer) {
    return menu({" 15: Greenwich Mean Time", " 16: British Summer Time", " 17: Central European Time",
                 " 18: Central European Summer Time", " 19: Eastern European Time",
                 " 20: Eastern European Summer Time"},
                "Enter the number (15-20) of the choice: ", answer);
  }
  Session& australiaMenu(std::string_view answer) {
    return menu({" 21: Western Standard Time", " 22: Western Summer Time", " 23: Central Standard Time",
                 " 24: Central Summer Time", " 25: Eastern Time", " 26: Eastern Summer Time"},
                "Enter the number (21-26) of the choice: ", answer);
  }
  Session& othersNotice(std::string_view answer) {
    printed("").printed("Time Zone data not available.");
    printed("When prompted to input the local").printed("time, input Universal Time.");
    return typed("(Enter C to continue): ", answer);
  }
  Session& ra(std::string_view answer) { return input("Input the RA of object (H,M,S)- ", answer); }
  Session& dec(std::string_view answer) {
    return input("Input the Dec of object (D,M,S)- ", answer);
  }
  Session& date(std::string_view answer) { return input("Input the date (M,D,Y)- ", answer); }
  Session& time(std::string_view answer) {
    return input("Input the local time (H,M,S, 24-hour clock)- ", answer);
  }
  Session& transmissivity(std::string_view answer) {
    printed("").printed("Do you want to calculate the value of");
    return typed("Atmospheric Transmissivity (Enter Y or N)? ", answer);
  }
  Session& k(std::string_view answer) {
    printed("").printed("Enter a value for the extinction coefficient (k)");
    return printed("for the desired spectral band (red, green, etc.):").typed("", answer);
  }
  // The two report lines after their empty line.
  Session& report(std::string_view dateLine, std::string_view resultLine) {
    return printed("").printed(dateLine).printed(resultLine);
  }
  Session& anotherBand(std::string_view answer) {
    return ask("Calculate A for another spectral band (Enter Y or N)? ", answer);
  }
  Session& anotherTime(std::string_view answer) {
    return ask("Do another observation time (Enter Y or N, or X to exit)? ", answer);
  }
  Session& anotherDate(std::string_view answer) {
    return ask("Do another date (Enter Y or N, or X to exit)? ", answer);
  }
  Session& anotherObject(std::string_view answer) {
    return ask("Do another object (Enter Y or N, or X to exit)? ", answer);
  }
  Session& anotherSite(std::string_view answer) {
    return ask("Do another observing site (Enter Y or N)? ", answer);
  }
  Session& exitQuestion(std::string_view answer) { return ask("Enter X to exit: ", answer); }
};

}  // namespace quelmaris::testing_support

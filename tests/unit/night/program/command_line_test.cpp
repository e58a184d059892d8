#include "night/program/command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace quelmaris::night {
namespace {

std::map<std::string, std::string>& files() {
  static std::map<std::string, std::string> contents;
  return contents;
}

bool readFromTable(const std::string& path, std::string& text) {
  auto found = files().find(path);
  if (found == files().end()) return false;
  text = found->second;
  return true;
}

CommandLineResult parse(std::vector<std::string> words) {
  std::vector<std::string_view> args(words.begin(), words.end());
  return parseCommandLine(args, readFromTable);
}

TEST(CommandLine, SiteAnglesDecimalOrSexagesimalWithTheSignForTheWholeAngle) {
  struct Case { const char* site; double latitude, longitude, height; const char* first; };
  const std::vector<Case> cases = {
      {"-33.9,151.2", -33.9, 151.2, 0, "-33.9"},
      {"-0:30:00,10:15,2400", -0.5, 10.25, 2400, "-0"},
      {"+45:30:36,-74:0:36.5", 45.51, -(74 + 36.5 / 3600), 0, "+45"},
      {"90,-180,-20.5", 90, -180, -20.5, "90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    CommandLineResult result = parse({"--site", c.site, "--format", "json"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NEAR(result.request.latitude.value, c.latitude, 1e-12);
    EXPECT_NEAR(result.request.longitude.value, c.longitude, 1e-12);
    EXPECT_EQ(result.request.height, c.height);
    EXPECT_EQ(result.request.latitude.fields[0], c.first);
  }
  // The leading minus of -0:30:00 makes the angle negative although its
  // degrees are zero; the field itself is kept as typed.
  CommandLineResult zero = parse({"--site=-0:30:00,0"});
  ASSERT_TRUE(zero.ok);
  EXPECT_TRUE(std::signbit(zero.request.latitude.value));
}

TEST(CommandLine, EveryOptionRead) {
  files()["list.txt"] = "# two objects\n\nVega = 18:36:56.34, +38:47:01.3\r\nM 31=0.712,41.27\n";
  CommandLineResult result = parse({"--site", "52,13", "--zone", "Europe/Berlin", "--date", "2024-02-29",
                                    "--object", "Deneb=20:41:25.9,45:16:49", "--objects", "list.txt",
                                    "--object", "Last=1,2", "--k", "0.2,0.35", "--min-altitude", "20",
                                    "--max-airmass", "2", "--dark", "nautical", "--moon-distance", "30",
                                    "--moon-down", "--step", "7.5", "--model", "calculator"});
  ASSERT_TRUE(result.ok) << result.error;
  const NightRequest& r = result.request;
  EXPECT_EQ(*r.zone, "Europe/Berlin");
  EXPECT_EQ(r.date->year, 2024);
  EXPECT_EQ(r.date->day, 29);
  ASSERT_EQ(r.objects.size(), 4u);
  EXPECT_EQ(r.objects[0].name, "Deneb");
  EXPECT_EQ(r.objects[1].name, "Vega");
  EXPECT_EQ(r.objects[2].name, "M 31");
  EXPECT_EQ(r.objects[3].name, "Last");
  EXPECT_NEAR(r.objects[1].ra.value, 18 + 36.0 / 60 + 56.34 / 3600, 1e-12);
  EXPECT_EQ(r.objects[1].dec.fields[0], "+38");
  EXPECT_EQ(r.kFields, (std::vector<std::string>{"0.2", "0.35"}));
  EXPECT_EQ(r.constraints.k, (std::vector<double>{0.2, 0.35}));
  EXPECT_EQ(r.constraints.minAltitude, 20);
  EXPECT_EQ(*r.constraints.maxAirmass, 2);
  EXPECT_EQ(*r.constraints.moonDistance, 30);
  EXPECT_TRUE(r.constraints.moonDown);
  EXPECT_EQ(r.constraints.darkness, Darkness::nautical);
  EXPECT_EQ(r.stepSeconds, 450);
  EXPECT_EQ(r.model, Model::calculator);
}

TEST(CommandLine, TheChartAndItsNightPalette) {
  CommandLineResult chart = parse({"--site", "45,0", "--format", "svg", "--night"});
  ASSERT_TRUE(chart.ok) << chart.error;
  EXPECT_EQ(chart.request.format, Format::svg);
  EXPECT_TRUE(chart.request.nightPalette);
  CommandLineResult plain = parse({"--night", "--site", "45,0", "--format", "json"});
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.request.format, Format::json);
  EXPECT_FALSE(parse({"--site", "45,0", "--format=svg"}).request.nightPalette);
  // A name may hold '=' (and markup): the place is after the last '='.
  CommandLineResult markup = parse({"--site", "45,0", "--object", "<img src=x onerror=alert(1)>=5:00:00,+20"});
  ASSERT_TRUE(markup.ok) << markup.error;
  EXPECT_EQ(markup.request.objects[0].name, "<img src=x onerror=alert(1)>");
  EXPECT_EQ(markup.request.objects[0].ra.value, 5);
}

// What is up tonight: the catalogues (each once, "all" all five, in any
// case), the types as the records name them, and the filters.
TEST(CommandLine, TheListingsOptions) {
  CommandLineResult result = parse({"--site", "45,0", "--catalog", "Messier", "--catalog", "all", "--catalog", "ngc",
                                    "--type", "Globular Cluster", "--type", "planet", "--type", "globular-cluster",
                                    "--brighter-than", "-1.5", "--min-window", "0.25", "--sort", "transit", "--top",
                                    "12"});
  ASSERT_TRUE(result.ok) << result.error;
  const ListingRequest& l = result.request.listing;
  EXPECT_EQ(l.catalogues, (std::vector<Catalogue>{Catalogue::messier, Catalogue::planets, Catalogue::stars,
                                                  Catalogue::ngc, Catalogue::ic}));
  EXPECT_EQ(l.types, (std::vector<std::string>{"globular cluster", "planet"}));
  EXPECT_EQ(*l.brighterThan, -1.5);
  EXPECT_EQ(l.minWindowHours, 0.25);
  EXPECT_EQ(l.order, ListingOrder::transit);
  EXPECT_EQ(*l.top, 12u);
  // The defaults: windows of an hour, longest first, all kept.
  CommandLineResult plain = parse({"--site", "45,0", "--catalog", "stars"});
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.request.listing.minWindowHours, 1);
  EXPECT_EQ(plain.request.listing.order, ListingOrder::window);
  EXPECT_FALSE(plain.request.listing.top.has_value());
  EXPECT_FALSE(plain.request.listing.brighterThan.has_value());
}

TEST(CommandLine, RejectionsNameTheOptionOrTheFileLine) {
  files()["bad.txt"] = "# fine\nOk=1,2\nBroken=25,0\n";
  files()["empty.txt"] = "# nothing\n";
  files()["long.txt"] = "A=1,2\n" + std::string(1001, 'x') + "\n";
  files()["b\x7f\nad.txt"] = files()["bad.txt"];
  struct Case { std::vector<std::string> args; const char* start; };
  const std::vector<Case> cases = {
      {{"--site", "91,0"}, "--site: the latitude"},
      {{"--site", "45"}, "--site: expected"},
      {{"--site", "45:60:00,0"}, "--site: expected"},
      {{"--site", "45,0", "--site", "46,0"}, "--site: given more than once"},
      {{"--zone", "UTC"}, "--site: missing"},
      {{"--site", "45,0", "--date", "2021-02-29"}, "--date: expected"},
      {{"--site", "45,0", "--date", "1899-12-31"}, "--date: the model"},
      {{"--site", "45,0", "--object", "Vega,1"}, "--object: expected NAME=RA,DEC"},
      {{"--site", "45,0", "--object", "Vgea"}, "--object: unknown object \"Vgea\"; nearest: Vega"},
      {{"--site", "45,0", "--object", "V=24,0"}, "--object: expected RA"},
      {{"--site", "45,0", "--object", "V=1,-91"}, "--object: expected DEC"},
      {{"--site", "45,0", "--object", "V\x01=1,1"}, "--object: the name \"V\\x01\" holds a control character (the 1st --object)"},
      {{"--site", "45,0", "--object", "V\xff=1,1"}, "--object: the name is not UTF-8"},
      {{"--site", "45,0", "--objects", "missing.txt"}, "--objects: missing.txt cannot be read"},
      {{"--site", "45,0", "--objects", "bad.txt"}, "bad.txt:3: expected RA"},
      {{"--site", "45,0", "--objects", "long.txt"}, "long.txt:2: a line of more than 1000"},
      {{"--site", "45,0", "--k", "0.2,x"}, "--k: expected"},
      {{"--site", "45,0", "--max-airmass", "0.9"}, "--max-airmass: expected"},
      {{"--site", "45,0", "--step", "0"}, "--step: expected"},
      {{"--site", "45,0", "--step", "1441"}, "--step: expected"},
      {{"--site", "45,0", "--step", "0.01"}, "--step: expected"},
      {{"--site", "45,0", "--dark", "deep"}, "--dark: expected"},
      {{"--site", "45,0", "--model", "old"}, "--model: expected"},
      {{"--site", "45,0", "--format", "xml"}, "--format: expected"},
      {{"--site", "45,0", "--moon-down=yes"}, "--moon-down: takes no value"},
      {{"--site", "45,0", "--format", "svg", "--night=red"}, "--night: takes no value"},
      {{"--site", "45,0", "--catalog", "caldwell"}, "--catalog: unknown catalogue \"caldwell\"; expected messier"},
      {{"--site", "45,0", "--catalog", "ngc", "--type", "quasar"}, "--type: unknown type \"quasar\"; expected star, open cluster"},
      {{"--site", "45,0", "--catalog", "ngc", "--brighter-than", "6th"}, "--brighter-than: expected a magnitude"},
      {{"--site", "45,0", "--catalog", "ngc", "--top", "0"}, "--top: expected a whole number"},
      {{"--site", "45,0", "--catalog", "ngc", "--top", "-3"}, "--top: expected a whole number"},
      {{"--site", "45,0", "--catalog", "ngc", "--top", "2.5"}, "--top: expected a whole number"},
      {{"--site", "45,0", "--catalog", "ngc", "--min-window", "25"}, "--min-window: expected hours"},
      {{"--site", "45,0", "--catalog", "ngc", "--sort", "name"}, "--sort: expected window or transit"},
      {{"--site", "45,0", "--catalog", "ngc", "--top", "3", "--top", "4"}, "--top: given more than once"},
      {{"--site", "45,0", "--catalog", "ngc", "--object", "Vega"}, "--catalog: lists whole catalogues"},
      {{"--site", "45,0", "--objects", "empty.txt", "--catalog", "ngc"}, "--catalog: lists whole catalogues"},
      {{"--site", "45,0", "--catalog", "ngc", "--model", "calculator"}, "--catalog: lists the modern model's"},
      {{"--site", "45,0", "--object", "Vega", "--type", "galaxy"}, "--type: goes with --catalog"},
      {{"--site", "45,0", "--min-window", "2"}, "--min-window: goes with --catalog"},
      {{"--site", "45,0", "--bogus"}, "--bogus: not an option"},
      {{"--site", "45,0", "stray"}, "stray: not an option"},
      {{"--site", "45,0", "--zone"}, "--zone: a value is missing"},
      // What was typed is quoted with its control characters escaped.
      {{"--site", "45,0", "--bo\ngus"}, "--bo\\x0agus: not an option"},
      {{"--site", "45,0", "str\r\nay"}, "str\\x0d\\x0aay: not an option"},
      {{"--site", "45,0", "--objects", "mis\nsing.txt"}, "--objects: mis\\x0asing.txt cannot be read"},
      {{"--site", "45,0", "--objects", "b\x7f\nad.txt"}, "b\\x7f\\x0aad.txt:3: expected RA"},
  };
  for (const Case& c : cases) {
    CommandLineResult result = parse(c.args);
    EXPECT_FALSE(result.ok) << c.start;
    EXPECT_EQ(result.error.rfind(c.start, 0), 0u) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

// An objects file's refusal is one line by itself, before the command line
// escapes it: a name's control characters are written out (found by the
// objects file's fuzz target: a carriage return in a name).
TEST(CommandLine, AnObjectsFilesRefusalOfANameIsOneLine) {
  std::vector<TypedObject> objects;
  std::string error;
  EXPECT_FALSE(parseObjectsText(std::string_view("Good\r\0\0=1,2\n", 12), "f.txt", objects, error));
  EXPECT_EQ(error, "f.txt:1: the name \"Good\\x0d\\x00\\x00\" holds a control character");
}

}  // namespace
}  // namespace quelmaris::night

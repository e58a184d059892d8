#include "night/output/csv_output.h"

#include "night/output/time_text.h"

namespace quelmaris::night {
namespace {

// The JSON's number text; the calculator's infinity as it prints it.
std::string numberField(const RowValue& v) { return v.json != "null" ? v.json : v.printed; }

}  // namespace

std::string csvField(std::string_view text) {
  bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

bool writeNightCsv(const NightPlan& plan, OutputWriter& w) {
  const ResolvedNight& resolved = *plan.resolved;
  const std::vector<TypedObject>& objects = resolved.request.objects;
  std::string header = "local,utc,lst,sun_altitude,moon_altitude,object,hour_angle,altitude,azimuth,airmass";
  for (const std::string& k : resolved.request.kFields) header += "," + csvField("transmissivity_" + k);
  header += ",moon_distance\r\n";
  writeText(w, header);
  for (const LocalTime& time : plan.rows) {
    Row row = planRow(plan, time);
    std::string times = localText(time) + "," + utcText(time.utc) + "," + numberField(row.lst) +
                        "," + numberField(row.sunAltitude) + "," + numberField(row.moonAltitude) + ",";
    if (objects.empty()) {
      writeText(w, times + ",,,,," + std::string(resolved.request.kFields.size(), ',') + "\r\n");
      continue;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const RowObject& o = row.objects[i];
      std::string text = times + csvField(objects[i].name) + "," + numberField(o.hourAngle) + "," +
                         numberField(o.altitude) + "," + numberField(o.azimuth) + "," + numberField(o.airmass);
      for (const RowValue& a : o.transmissivity) text += "," + numberField(a);
      text += "," + numberField(o.moonDistance) + "\r\n";
      writeText(w, text);
    }
  }
  return finishOutput(w);
}

}  // namespace quelmaris::night

#include "night/output/csv_output.h"

#include "night/numbers/decimal_text.h"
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
  header += ",moon_distance";
  // A night with a body of the solar system: its place of date in each row,
  // and its physical quantities at the middle of the night repeated on its
  // rows; the fields are empty for a fixed object.
  bool moving = false;
  for (const ObjectNight& o : plan.sky.objects) moving = moving || o.physics.has_value();
  if (moving) header += ",ra_of_date,dec_of_date,magnitude,illuminated_fraction,diameter_arcsec,elongation";
  writeText(w, header + "\r\n");
  const std::string noBody = moving ? ",,,,,," : "";
  Row row;  // one row's room for every row
  for (const LocalTime& time : plan.rows) {
    planRowInto(plan, time, row);
    std::string times = localText(time) + "," + utcText(time.utc) + "," + numberField(row.lst) +
                        "," + numberField(row.sunAltitude) + "," + numberField(row.moonAltitude) + ",";
    if (objects.empty()) {
      writeText(w, times + ",,,,," + std::string(resolved.request.kFields.size(), ',') + noBody + "\r\n");
      continue;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const RowObject& o = row.objects[i];
      std::string text = times + csvField(objects[i].name) + "," + numberField(o.hourAngle) + "," +
                         numberField(o.altitude) + "," + numberField(o.azimuth) + "," + numberField(o.airmass);
      for (const RowValue& a : o.transmissivity) text += "," + numberField(a);
      text += "," + numberField(o.moonDistance);
      const std::optional<BodyPhysics>& physics = plan.sky.objects[i].physics;
      if (physics && o.raOfDate && o.decOfDate) {
        text += "," + numberField(*o.raOfDate) + "," + numberField(*o.decOfDate);
        bool modern = plan.modern;
        auto field = [&](std::optional<double> v, int decimals) {
          return "," + numberText(modern ? v : std::nullopt, decimals);
        };
        std::string quantities = field(physics->magnitude, 3) + field(physics->illuminatedFraction, fractionDecimals) +
                                 field(physics->diameterArcsec, 2) + field(physics->elongationDegrees, angleDecimals);
        // An empty field where the JSON has null.
        std::size_t at;
        while ((at = quantities.find("null")) != std::string::npos) quantities.erase(at, 4);
        text += quantities;
      } else {
        text += noBody;
      }
      text += "\r\n";
      writeText(w, text);
    }
  }
  return finishOutput(w);
}

}  // namespace quelmaris::night

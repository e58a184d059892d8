/*
 * Writes a night's plan as one JSON document through an OutputWriter, in a fixed order: version,
 * site and zone, date, model, the night, Sun and Moon, then the objects, the rows and the listing.
 * Members puts the comma between one object's keys, while braces, brackets and the ",\n  " between
 * top-level members are written by hand, so each writer ends its text exactly where the next one
 * begins. Outside the modern model the events, states, windows and most physical quantities are
 * written as null or left empty, but their keys stay. Rows are computed one at a time into a
 * single Row and written as they are made.
 */
#include "night/output/json_output.h"

#include "night/catalogues/named_stars.h"
#include "night/output/json_writer.h"
#include "night/output/time_text.h"
#include "night/plan/object_names.h"
#include "night/plan/tonight_list.h"

namespace quelmaris::night {

// The instant is read on the plan's local clock and quoted; a missing instant gives the bare
// literal null, not a quoted string.
std::string instantJson(const NightPlan& plan, std::optional<Instant> t) {
  return t ? jsonString(localText(localTime(plan, *t))) : "null";
}

// Opens the document itself and ends right after the zone's string with no comma, so the caller
// continues with ",\n  ...". The schema is written raw, as a JSON number, and tzdata is null when
// no version is known.
void writeJsonSite(OutputWriter& w, const ResolvedNight& resolved) {
  const NightRequest& request = resolved.request;
  writeText(w, "{\n  \"version\": {");
  {
    Members m{w};
    m.string("program", resolved.programVersion);
    m.raw("schema", "3");
    m.raw("tzdata", resolved.tzdataVersion ? jsonString(*resolved.tzdataVersion) : "null");
  }
  writeText(w, "},\n  \"site\": {");
  {
    Members m{w};
    m.number("latitude", request.latitude.value, placeDecimals);
    m.number("longitude", request.longitude.value, placeDecimals);
    m.number("height", request.height, 3);
  }
  writeText(w, "},\n  \"zone\": " + jsonString(resolved.zoneName));
}

// The "at" text is the instant shifted by the offset in force before the change, so it is the
// reading the clock showed as it turned, with that old offset appended to it.
void writeClockChange(OutputWriter& w, const NightPlan& plan) {
  if (!plan.clockChange) {
    writeText(w, "null");
    return;
  }
  const ClockChange& change = *plan.clockChange;
  writeText(w, "{");
  // Members is declared after the opening brace and only writes keys and values; the closing brace
  // is written separately after it.
  Members c{w};
  c.string("at", readingText(change.at + change.from) + offsetText(change.from));
  c.string("from", offsetText(change.from));
  c.string("to", offsetText(change.to));
  writeText(w, "}");
}

void writeWindowMembers(Members& v, const NightPlan& plan, const Window& window) {
  v.raw("start", instantJson(plan, window.start));
  v.raw("end", instantJson(plan, window.end));
  v.raw("best", instantJson(plan, window.best));
  v.number("best_airmass", window.bestAirmass, airmassDecimals);
  v.key("best_extinction");
  writeText(v.w, "[");
  // A separator goes before every element except the first, so an empty vector gives "[]".
  for (std::size_t k = 0; k < window.bestExtinction.size(); ++k) {
    writeText(v.w, k > 0 ? ", " : "");
    writeText(v.w, numberText(window.bestExtinction[k], transmissivityDecimals));
  }
  writeText(v.w, "]");
}

namespace {

// Writes everything before "objects" and ends with "},\n  ", so writeObjects starts with no comma
// of its own. In the calculator model the darkness hours, the Sun's state, every Sun and Moon
// event and the Moon's illumination are null.
void writeHeader(OutputWriter& w, const NightPlan& plan) {
  const ResolvedNight& resolved = *plan.resolved;
  const NightSky& sky = plan.sky;
  bool modern = plan.modern;

  writeJsonSite(w, resolved);
  writeText(w, ",\n  \"date\": " + jsonString(dateText(resolved.date)));
  writeText(w, ",\n  \"model\": " + jsonString(modern ? "modern" : "calculator"));
  writeText(w, ",\n  \"night\": {");
  {
    Members m{w};
    m.number("darkness_hours", modern ? std::optional<double>(sky.darknessHours) : std::nullopt,
             fractionDecimals);
    // Only the key is written here; writeClockChange writes the value straight to w, and the
    // separator state stays in m.
    m.key("clock_change");
    writeClockChange(w, plan);
  }
  // All Sun and Moon instants pass through this lambda, so outside the modern model each one is
  // null whatever the sky holds.
  auto event = [&](Members& m, std::string_view name, std::optional<Instant> t) {
    m.raw(name, instantJson(plan, modern ? t : std::nullopt));
  };
  writeText(w, "},\n  \"sun\": {");
  {
    const SunEvents& sun = sky.sun;
    Members m{w};
    m.raw("state", modern ? jsonString(visibilityText(sun.state)) : "null");
    event(m, "set", sun.set);
    event(m, "civil_dusk", sun.civilDusk);
    event(m, "nautical_dusk", sun.nauticalDusk);
    event(m, "astronomical_dusk", sun.astronomicalDusk);
    event(m, "astronomical_dawn", sun.astronomicalDawn);
    event(m, "nautical_dawn", sun.nauticalDawn);
    event(m, "civil_dawn", sun.civilDawn);
    event(m, "rise", sun.rise);
  }
  writeText(w, "},\n  \"moon\": {");
  {
    Members m{w};
    event(m, "rise", sky.moon.rise);
    event(m, "set", sky.moon.set);
    m.number("illumination", modern ? std::optional<double>(sky.moon.illumination) : std::nullopt,
             fractionDecimals);
  }
  writeText(w, "},\n  ");
}

// Magnitudes and sizes to the catalogues' own places.
constexpr int catalogueDecimals = 2;

// What the object is: its kind, and a deep-sky object's type, magnitude
// and size [major, minor] in arcminutes (a star's magnitude too).
void writeObjectKind(Members& m, const TypedObject& object, std::optional<double> bodyMagnitude) {
  // The type is a deep-sky object's own type, otherwise a small body's listing type, otherwise
  // null. A moving object always takes bodyMagnitude to 3 decimals, even when it is absent; every
  // other object takes the catalogue magnitude.
  m.string("kind", objectKindName(object.kind));
  const DeepSkyObject* deepSky = object.deepSky;
  m.raw("type", deepSky != nullptr      ? jsonString(deepSky->type)
                : object.elements != nullptr ? jsonString(listingType(object))
                                             : "null");
  std::optional<double> magnitude;
  if (deepSky != nullptr) magnitude = deepSky->magnitude;
  // A star found among the named stars takes that star's magnitude, replacing any deep-sky value.
  if (object.kind == ObjectKind::star)
    if (const NamedStar* star = findNamedStar(object.name)) magnitude = star->magnitude;
  if (moves(object)) {
    m.number("magnitude", bodyMagnitude, 3);
  } else {
    m.number("magnitude", magnitude, catalogueDecimals);
  }
  // Size is null unless there is a deep-sky object with a major axis; the minor axis is then
  // written through numberText as it stands.
  if (deepSky == nullptr || !deepSky->majorArcmin) {
    m.raw("size", "null");
    return;
  }
  m.raw("size", "[" + numberText(deepSky->majorArcmin, catalogueDecimals) + ", " +
                    numberText(deepSky->minorArcmin, catalogueDecimals) + "]");
}

// Writes one JSON object per requested object. plan.sky.objects is indexed in parallel with the
// request's objects, so it must hold at least as many entries. Even an empty list leaves the
// trailing ",\n  " for "rows".
void writeObjects(OutputWriter& w, const NightPlan& plan) {
  const ResolvedNight& resolved = *plan.resolved;
  const std::vector<TypedObject>& objects = resolved.request.objects;
  bool modern = plan.modern;
  if (objects.empty()) {
    writeText(w, "\"objects\": [],\n  ");
    return;
  }
  writeText(w, "\"objects\": [\n");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectNight& o = plan.sky.objects[i];
    writeText(w, "    {");
    Members m{w};
    m.string("name", objects[i].name);
    m.number("ra", objectRa(plan, i), raDecimals);
    m.number("dec", objectDec(plan, i), placeDecimals);
    // The name, ra and dec are written in both models; the state, the instants and the azimuths
    // and altitudes below are gated by modern.
    m.raw("state", modern ? jsonString(visibilityText(o.state)) : "null");
    auto instant = [&](std::string_view name, std::optional<Instant> t) {
      m.raw(name, instantJson(plan, modern ? t : std::nullopt));
    };
    auto number = [&](std::string_view name, std::optional<double> value, int decimals) {
      m.number(name, modern ? value : std::nullopt, decimals);
    };
    instant("rise", o.rise);
    number("rise_azimuth", o.riseAzimuth, angleDecimals);
    instant("transit", o.transit);
    number("transit_altitude", o.transitAltitude, angleDecimals);
    instant("set", o.set);
    number("set_azimuth", o.setAzimuth, angleDecimals);
    m.key("windows");
    writeText(w, "[");
    // Outside the modern model windows is always the empty array.
    if (modern) {
      for (std::size_t j = 0; j < o.windows.size(); ++j) {
        const Window& window = o.windows[j];
        writeText(w, j > 0 ? ", {" : "{");
        Members v{w};
        writeWindowMembers(v, plan, window);
        writeText(w, "}");
      }
    }
    writeText(w, "]");
    // A body of the solar system's magnitude is its own at the middle of the
    // night (in the modern model).
    std::optional<double> bodyMagnitude;
    // In the calculator model a moving body's magnitude is therefore null; writeObjectKind never
    // falls back to a catalogue value for it.
    if (o.physics && modern) bodyMagnitude = o.physics->magnitude;
    writeObjectKind(m, objects[i], bodyMagnitude);
    // A body of the solar system: the instant its ra and dec are of, and its
    // physical quantities there, geocentric; null for any other object.
    std::optional<BodyPhysics> p = o.physics;
    // place_at is the night's middle in both models, while the physical quantities after it go
    // through number() and are null outside the modern model.
    m.raw("place_at", p ? instantJson(plan, plan.sky.middle) : "null");
    number("illuminated_fraction", p ? std::optional<double>(p->illuminatedFraction) : std::nullopt,
           fractionDecimals);
    number("diameter_arcsec", p ? p->diameterArcsec : std::nullopt, 2);
    number("elongation", p ? std::optional<double>(p->elongationDegrees) : std::nullopt, angleDecimals);
    // A moving body's distances; a comet's or minor planet's elements.
    number("sun_distance_au", p ? std::optional<double>(p->sunDistanceAu) : std::nullopt, distanceDecimals);
    number("distance_au", p ? std::optional<double>(p->distanceAu) : std::nullopt, distanceDecimals);
    // The designation and elements epoch do not depend on the model; only elements_age_days is
    // gated.
    const SmallBodyElements* elements = objects[i].elements.get();
    m.raw("designation", elements != nullptr ? jsonString(elements->designation) : "null");
    m.raw("elements_epoch", elements != nullptr ? jsonString(julianDateText(elements->epoch)) : "null");
    number("elements_age_days", o.elementsAgeDays, ageDecimals);
    // Only the last object gets no comma after its closing brace.
    writeText(w, i + 1 < objects.size() ? "},\n" : "}\n");
  }
  writeText(w, "  ],\n  ");
}

// RowValue.json is already JSON text (a number or null), so each value is written raw. ra_of_date
// and dec_of_date are left out entirely when the row has none, unlike the other members.
void writeRow(OutputWriter& w, const Row& row) {
  writeText(w, "    {");
  Members m{w};
  m.string("local", localText(row.time));
  m.string("utc", utcText(row.time.utc));
  m.raw("lst", row.lst.json);
  m.raw("sun_altitude", row.sunAltitude.json);
  m.raw("moon_altitude", row.moonAltitude.json);
  m.key("objects");
  writeText(w, "[");
  for (std::size_t i = 0; i < row.objects.size(); ++i) {
    const RowObject& o = row.objects[i];
    writeText(w, i > 0 ? ", {" : "{");
    Members v{w};
    v.raw("hour_angle", o.hourAngle.json);
    v.raw("altitude", o.altitude.json);
    v.raw("azimuth", o.azimuth.json);
    v.raw("airmass", o.airmass.json);
    v.key("transmissivity");
    writeText(w, "[");
    for (std::size_t k = 0; k < o.transmissivity.size(); ++k) {
      writeText(w, k > 0 ? ", " : "");
      writeText(w, o.transmissivity[k].json);
    }
    writeText(w, "]");
    v.raw("moon_distance", o.moonDistance.json);
    if (o.raOfDate) v.raw("ra_of_date", o.raOfDate->json);
    if (o.decOfDate) v.raw("dec_of_date", o.decOfDate->json);
    writeText(w, "}");
  }
  // Closes the row's objects array and the row object itself; the caller writes the comma between
  // rows.
  writeText(w, "]}");
}

// What the listing asked for and, for each object in "objects" (in the
// same order), its longest window and that window's length.
void writeListing(OutputWriter& w, const TonightList* list) {
  // Starts with a comma, because the rows member before it ends with none.
  writeText(w, ",\n  \"listing\": ");
  if (list == nullptr) {
    writeText(w, "null");
    return;
  }
  const ListingRequest& listing = list->resolved.request.listing;
  writeText(w, "{");
  Members m{w};
  std::string names = "[";
  for (std::size_t i = 0; i < listing.catalogues.size(); ++i)
    names += (i > 0 ? ", " : "") + jsonString(catalogueName(listing.catalogues[i]));
  m.raw("catalogs", names + "]");
  std::string types = "[";
  for (std::size_t i = 0; i < listing.types.size(); ++i) types += (i > 0 ? ", " : "") + jsonString(listing.types[i]);
  m.raw("types", types + "]");
  m.number("brighter_than", listing.brighterThan, catalogueDecimals);
  m.number("min_window_hours", listing.minWindowHours, hourDecimals);
  m.string("sort", listing.order == ListingOrder::transit ? "transit" : "window");
  // top is a bare count or null.
  m.raw("top", listing.top ? std::to_string(*listing.top) : "null");
  m.raw("candidates", std::to_string(list->candidates));
  m.raw("with_window", std::to_string(list->withWindow));
  m.key("objects");
  writeText(w, "[");
  // Each listed entry becomes an object holding its window's index and that window's length in
  // hours.
  for (std::size_t i = 0; i < list->listed.size(); ++i) {
    writeText(w, i > 0 ? ",\n    {" : "\n    {");
    Members o{w};
    o.raw("window", std::to_string(list->listed[i].window));
    o.number("hours", list->listed[i].hours, hourDecimals);
    writeText(w, "}");
  }
  // An empty list closes as "[]}"; otherwise the closing bracket goes on its own indented line.
  writeText(w, list->listed.empty() ? "]}" : "\n  ]}");
}

}  // namespace

// The order of these calls is fixed by their separators: the header and the objects each leave a
// trailing ",\n  ", the rows leave none, and the listing supplies its own leading comma. Rows stay
// empty for a listing or a plan with no rows.
bool writeNightJson(const NightPlan& plan, OutputWriter& w, const TonightList* list) {
  writeHeader(w, plan);
  writeObjects(w, plan);
  if (plan.rows.empty() || list != nullptr) {
    writeText(w, "\"rows\": []");
  } else {
    writeText(w, "\"rows\": [\n");
    // A single Row is refilled by planRowInto for each time, so the rows are never all held at
    // once.
    Row row;  // one row's room for every row
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
      planRowInto(plan, plan.rows[i], row);
      writeRow(w, row);
      writeText(w, i + 1 < plan.rows.size() ? ",\n" : "\n");
    }
    writeText(w, "  ]");
  }
  writeListing(w, list);
  writeText(w, "\n}\n");
  // Flushes whatever is still pending and reports whether any write to the sink failed, including
  // ones made earlier.
  return finishOutput(w);
}

}  // namespace quelmaris::night

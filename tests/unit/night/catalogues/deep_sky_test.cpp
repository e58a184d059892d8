/*
 * Checks deep-sky lookup by typed name. Each accepted form of a catalogue number or common name
 * must find exactly one object, reported by its display name. Empty, partial or unknown text finds
 * nothing, and a shared common name finds several. The file also checks the stored catalogue place
 * texts, and how resolveObjectName chooses among bodies, stars and deep-sky objects and words its
 * refusals.
 */
#include <gtest/gtest.h>

#include "night/catalogues/deep_sky.h"
#include "night/plan/object_names.h"

namespace quelmaris::night {
namespace {

// The forms of a name that must find one object, and the name it is shown by.
TEST(DeepSky, FindsAnObjectByEveryFormOfItsNames) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"M31", "M 31"},           {"m 031", "M 31"},          {"Messier 31", "M 31"},
      {"NGC 224", "M 31"},       {"ngc0224", "M 31"},        {"PGC 2557", "M 31"},
      {"UGC 454", "M 31"},       {"andromeda galaxy", "M 31"}, {"ANDROMEDA-GALAXY", "M 31"},
      {"IC 434", "IC 434"},      {"IC0434", "IC 434"},       {"ic 80 ned 1", "IC 80 NED01"},
      {"IC0186A", "IC 186A"},    {"NGC 7000", "NGC 7000"},   {"North America Nebula", "NGC 7000"},
      {"M 40", "M 40"},          {"M 102", "NGC 5866"},      {"Pleiades", "M 45"},
  };
  for (const auto& c : cases) {
    std::vector<const DeepSkyObject*> found = findDeepSky(c.typed);
    // ASSERT rather than EXPECT ends the test before found[0] is read when a form finds nothing or
    // several objects.
    ASSERT_EQ(found.size(), 1u) << c.typed;
    EXPECT_EQ(deepSkyName(*found[0]), c.shown) << c.typed;
  }
}

TEST(DeepSky, RefusesWhatNamesNoneOrSeveral) {
  // Empty or separator-only text, a bare prefix, number 0, trailing words and a star's name all
  // give an empty result.
  for (const char* typed : {"", " - ", "M", "M 0", "Messier", "NGC", "NGC 224 X", "M 73", "Vega"})
    EXPECT_TRUE(findDeepSky(typed).empty()) << typed;
  std::vector<const DeepSkyObject*> eagle = findDeepSky("eagle nebula");
  // A shared common name returns both objects, so an empty result always means no match, never an
  // ambiguity.
  ASSERT_EQ(eagle.size(), 2u);
}

TEST(DeepSky, KeepsTheCataloguesTextsOfItsPlaces) {
  const DeepSkyObject& m31 = *findDeepSky("M 31").at(0);
  EXPECT_EQ(m31.raText, "00:42:44.35");
  EXPECT_EQ(m31.decText, "+41:16:08.6");
  // ra is held in hours: the catalogue's degrees divided by 15 degrees per hour.
  EXPECT_NEAR(m31.ra, 10.684791666666664 / 15, 1e-12);  // the catalogue's degrees
  const DeepSkyObject& ic434 = *findDeepSky("IC 434").at(0);
  EXPECT_EQ(ic434.decText, "-02:27:13.6");
  EXPECT_EQ(ic434.type, "nebula");
}

TEST(ObjectNames, ResolvesEachKindAndNamesTheReasonOfARefusal) {
  TypedObject object;
  std::string error;
  ASSERT_TRUE(resolveObjectName(" saturn ", object, error));
  EXPECT_EQ(object.kind, ObjectKind::body);
  EXPECT_EQ(object.body, SolarBody::saturn);
  EXPECT_TRUE(object.ra.fields[0].empty());

  // Cleared between calls so each check sees only what that call filled in.
  object = {};
  // The expected kind shows the star is taken over the deep-sky object with the same common name.
  ASSERT_TRUE(resolveObjectName("Alnilam", object, error));  // also NGC 1990's common name
  EXPECT_EQ(object.kind, ObjectKind::star);

  object = {};
  ASSERT_TRUE(resolveObjectName("ic 434", object, error));
  EXPECT_EQ(object.kind, ObjectKind::deepSky);
  EXPECT_EQ(object.name, "IC 434");
  ASSERT_NE(object.deepSky, nullptr);
  // The dec fields are split from the catalogue text "-02:27:13.6" and keep its sign and leading
  // zero.
  EXPECT_EQ(object.dec.fields[0], "-02");
  EXPECT_EQ(object.dec.fields[1], "27");
  EXPECT_EQ(object.dec.fields[2], "13.6");

  EXPECT_FALSE(resolveObjectName("Antennae Galaxies", object, error));
  EXPECT_EQ(error, "\"Antennae Galaxies\" is more than one object: NGC 4038, NGC 4039");
  EXPECT_FALSE(resolveObjectName("Satrun", object, error));
  // Only the prefix is checked, through rfind at position 0, because the rest of the nearest list
  // is not fixed here.
  EXPECT_EQ(error.rfind("unknown object \"Satrun\"; nearest: Saturn, ", 0), 0u) << error;
}

}  // namespace
}  // namespace quelmaris::night

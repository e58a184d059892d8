// One resolution of a typed name across every catalogue the planner knows:
// the solar system's bodies, the named stars, and the deep sky.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "night/catalogues/named_stars.h"
#include "night/plan/request.h"

namespace quelmaris::night {

// The object a typed name means, filled into object: a body's name (in any
// case), then a named star's, then a deep-sky object's (deep_sky.h's
// findDeepSky), so that "Alnilam" is the star, not the nebula NGC 1990 the
// catalogue also calls so. False with the reason in error when none
// matches (`unknown object "X"; nearest: A, B, C`, the nearest names of
// all the catalogues) or when a common name is shared (`"Eagle Nebula" is
// more than one object: M 16, IC 4703`).
// With suggest false, an unknown name's error is `unknown object "X"` alone,
// for a caller that looks further (the elements files) before it refuses.
bool resolveObjectName(std::string_view typed, TypedObject& object, std::string& error, bool suggest = true);

// An object of each catalogue as a name typed for it resolves: the same
// record whether it is named or taken with its whole catalogue (--catalog).
TypedObject bodyObject(SolarBody body);
TypedObject starObject(const NamedStar& star);
TypedObject deepSkyObject(const DeepSkyObject& deepSky);
TypedObject smallBodyObject(std::shared_ptr<const SmallBodyElements> elements);

// A comet's or minor planet's name as the planner writes it: "1P/Halley",
// "C/2020 F3 (NEOWISE)", "(433) Eros", "(5480)", "2024 YR4".
std::string smallBodyName(const SmallBodyElements& elements);
// The sky's record of a body of an elements file.
SmallBody smallBodyOf(const SmallBodyElements& elements);
// Whether a name typed means the body: its designation, its name, or both
// as they are written together ("1P/Halley", "1P", "Halley", "C/2023 A3",
// "(433) Eros", "433", "Eros", "2024 YR4"), in any case, spaces, hyphens
// and brackets left out. folded is foldedSmallBodyName of what was typed.
bool namesSmallBody(const SmallBodyElements& elements, std::string_view folded);
std::string foldedSmallBodyName(std::string_view typed);

// What a typed object is, as the outputs name it: "place", "star",
// "deep sky", "body" or "small body".
std::string_view objectKindName(ObjectKind kind);

// The names of the bodies, the named stars and the deep sky, for the
// nearest names to one that none has.
const std::vector<std::string_view>& knownObjectNames();

// `unknown object "TYPED"; nearest: A, B, C`: the nearest of the bodies',
// the stars' and the deep sky's names.
std::string unknownObjectMessage(std::string_view typed);

}  // namespace quelmaris::night

// Field rules: a value outside its field's range, an empty list or string that must hold
// something, and a required key left out are each refused with the JSON path and the reason;
// values inside the rule are read unchanged, and a value of the wrong kind is reported once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"

using namespace shardshot;
using nlohmann::json;

namespace {

// Cart and Wheel declare fields with rules in Describe, and the same Describe serves both reading
// and writing. For reading, Fields gets the JSON, a file name and a ContentErrors, then Describe
// runs and Finish follows before the messages are checked. The Faults helper wraps those steps for
// most tests; the missing-key test does them by hand.
struct Wheel {
  float radius = 1;
  void Describe(Fields& f) { f("radius", radius, Above(0, 10)); }
};

struct Cart {
  int wheels = 4;
  float load = 0;
  float tilt = 0;
  Vec3 size{1};
  std::vector<float> gears{1};
  std::string name = "cart";
  std::vector<Wheel> axle{Wheel{}};
  Quat heading = math::Identity();
  float free = 0;
  void Describe(Fields& f) {
    // This is the one required key; the other fields keep their defaults when left out.
    f("wheels", wheels, Between(1, 8).Required());
    f("load", load, Between(0, 500));
    f("tilt", tilt, Above(-30, 30));
    f("size", size, Above(0, 100));
    f("gears", gears, Between(0.5, 4).NotEmpty());
    f("name", name, NotEmpty());
    // NotEmpty looks at the list itself, while each element is checked by Wheel's own Describe,
    // which gives paths such as axle[1].radius.
    f("axle", axle, NotEmpty());
    f("heading", heading, Between(-360, 360));
    f("free", free);
  }
};

// Reads `j` over a cart that has every required key; returns the faults, one per line.
std::string Faults(json j, Cart* out = nullptr) {
  // Adds the required key when a case leaves it out, so that only the field under test can fail.
  // The JSON is taken by value, so the caller's copy is untouched.
  if (!j.contains("wheels")) j["wheels"] = 4;
  ContentErrors errors;
  Cart cart;
  Fields f(j, "carts/Red.json", "", errors);
  cart.Describe(f);
  f.Finish();
  if (out) *out = cart;
  std::string all;
  // Joining all messages lets one comparison also catch an extra or repeated fault.
  for (const auto& m : errors.Messages()) all += m + "\n";
  return all;
}

// A number must first fit the field's type, then its rule. 1e39 exceeds the largest float, about
// 3.4e38, so it is out of range before Between is considered, while 1e30 fits and is quoted
// against the limits. For the int field 1e30 does not fit, and 9.0 counts as the whole number 9.
TEST(FieldRules, ValuesOutsideTheRuleAreRefusedWithThePathAndTheReason) {
  struct Case {
    const char* name;
    json value;
    const char* fault;  // the whole message list
  } cases[] = {
      {"above the range", {{"load", 501}}, "carts/Red.json: load: must be from 0 to 500, not 501\n"},
      {"below the range", {{"load", -1}}, "carts/Red.json: load: must be from 0 to 500, not -1\n"},
      {"far beyond", {{"load", 1e30}}, "carts/Red.json: load: must be from 0 to 500, not 1e+30\n"},
      {"too large for a float", {{"load", 1e39}}, "carts/Red.json: load: number is out of range\n"},
      {"an open lower end", {{"tilt", -30}}, "carts/Red.json: tilt: must be more than -30 and at most 30, not -30\n"},
      {"a whole number", {{"wheels", 9}}, "carts/Red.json: wheels: must be from 1 to 8, not 9\n"},
      {"a whole number written 9.0", {{"wheels", 9.0}}, "carts/Red.json: wheels: must be from 1 to 8, not 9\n"},
      {"a whole number far too large", {{"wheels", 1e30}}, "carts/Red.json: wheels: number is out of range\n"},
      {"a fraction for a whole number", {{"wheels", 2.5}}, "carts/Red.json: wheels: expected a whole number\n"},
      {"a vector's component", {{"size", {1, 0, 2}}}, "carts/Red.json: size[1]: must be more than 0 and at most 100, not 0\n"},
      {"a rotation's angle in degrees", {{"heading", {0, 400, 0}}},
       "carts/Red.json: heading[1]: must be from -360 to 360, not 400\n"},
      {"a list's number", {{"gears", {1, 5}}}, "carts/Red.json: gears[1]: must be from 0.5 to 4, not 5\n"},
      {"an empty list", {{"gears", json::array()}}, "carts/Red.json: gears: is empty\n"},
      {"an empty string", {{"name", ""}}, "carts/Red.json: name: is empty\n"},
      {"an empty list of records", {{"axle", json::array()}}, "carts/Red.json: axle: is empty\n"},
      {"a nested record's field", {{"axle", {{{"radius", 2}}, {{"radius", 0}}}}},
       "carts/Red.json: axle[1].radius: must be more than 0 and at most 10, not 0\n"},
      {"the wrong kind, told once", {{"load", "heavy"}}, "carts/Red.json: load: expected a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Faults(c.value), c.fault);
  }
}

TEST(FieldRules, AMissingRequiredKeyIsAFaultAndAnOptionalOneKeepsItsDefault) {
  ContentErrors errors;
  Cart cart;
  // 6 differs from the class default of 4, so a reset to that default would show.
  cart.wheels = 6;
  const json in = {{"load", 10}};
  Fields f(in, "carts/Red.json", "", errors);
  cart.Describe(f);
  f.Finish();
  ASSERT_EQ(errors.Messages(), std::vector<std::string>{"carts/Red.json: wheels: is missing"});
  EXPECT_EQ(cart.wheels, 6) << "the default stays";
  EXPECT_EQ(Faults(json::object()), "") << "every other field may be left out";
}

TEST(FieldRules, ValuesInsideTheRuleAndOnItsEdgesAreReadUnchanged) {
  Cart cart;
  // Most values sit on a closed end of their range; 0.001 lies just inside the open end at 0.
  ASSERT_EQ(Faults({{"wheels", 8}, {"load", 500}, {"tilt", 30}, {"size", {100, 0.001, 5}}, {"gears", {0.5, 4}},
                    {"name", "x"}, {"axle", {{{"radius", 10}}}}, {"free", -1e30}},
                   &cart),
            "");
  EXPECT_EQ(cart.wheels, 8);
  EXPECT_EQ(cart.load, 500);
  EXPECT_EQ(cart.tilt, 30);
  EXPECT_EQ(cart.size, Vec3(100, 0.001f, 5));
  EXPECT_EQ(cart.gears, (std::vector<float>{0.5f, 4}));
  EXPECT_EQ(cart.axle[0].radius, 10);
  EXPECT_EQ(cart.free, -1e30f) << "a field without a rule takes any number a float holds";
}

TEST(FieldRules, WritingADumpIgnoresTheRules) {
  Cart cart;
  cart.load = 9000;
  cart.name.clear();
  json out = json::object();
  // Built from the output alone, with no ContentErrors, this Fields writes 9000 although reading
  // allows at most 500.
  Fields f(out);
  cart.Describe(f);
  EXPECT_EQ(out["load"], 9000);
  EXPECT_EQ(out["name"], "");
}

}  // namespace

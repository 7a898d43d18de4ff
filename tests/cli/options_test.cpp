/*
 * Tests ParseCommandLine and HelpText. Each test passes an argument list through the Parse
 * wrapper, then checks either the resulting CliOptions or the exact message of the refused Status.
 * The CliOptions checks cover its Settings, output name, picture options and the flags that record
 * what was given. The cases cover defaults, how each option maps to its field, the wording of bad
 * usage, and the distribution-family settings. They also cover starting from a header's Settings
 * and whether --help agrees with what the parser accepts. The last test walks the settings table,
 * so every row added there must appear in the help and parse as an option.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "settings/setting_table.h"
#include "settings/setting_values.h"

namespace pelmora {
namespace {

// Calls ParseCommandLine without a base Settings, so each case starts from the built-in defaults;
// the braced list of literals becomes the vector of string views.
StatusOr<CliOptions> Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(ParseCommandLineTest, DefaultsAreTheWindowsStartValues) {
  // An empty argument list must be accepted, because the defaults alone make a valid run.
  const StatusOr<CliOptions> outcome = Parse({});
  // ASSERT stops here on failure, because the dereferences below need a value; the streamed
  // message shows why parsing failed.
  ASSERT_TRUE(outcome.ok()) << outcome.status().message();
  const Settings& c = outcome->settings;
  EXPECT_EQ(c.dimension, 3);
  EXPECT_EQ(c.world[0], 700);
  EXPECT_EQ(c.world[2], 50);
  EXPECT_EQ(c.boxes, 200);
  EXPECT_EQ(outcome->output, "Output.txt");
  EXPECT_TRUE(outcome->randomSeed);  // the run draws the seed
  EXPECT_EQ(c.mean, 350.0);
  // Without --picture there are no picture options at all, not a default picture.
  EXPECT_FALSE(outcome->picture.has_value());
}

TEST(ParseCommandLineTest, EveryOptionReachesItsControl) {
  // One list uses every spelling the parser accepts: a separate value (-d 2), an attached value
  // (--world=1000,900), a value glued to a short option (-n50000), and a negative value
  // (--perspective -5) that must be read as the value, not as an option.
  const StatusOr<CliOptions> outcome =
      Parse({"-d", "2", "--world=1000,900", "-n50000", "--high", "10,11,12", "--variable",
             "--allow-zero-size", "--distribution", "gauss", "--mean", "500.5", "--sigma=80",
             "--exponent", "2", "-s", "42", "-o", "g.txt", "-q", "--picture", "p.png", "--size",
             "1200x900", "--percent", "50", "--grid-lines", "7", "--grid-style", "dashdot",
             "--no-grid", "--outline", "--colour", "12A4fe", "--random-colour", "--perspective",
             "-5"});
  ASSERT_TRUE(outcome.ok()) << outcome.status().message();
  const CliOptions& o = *outcome;
  const Settings& c = o.settings;
  EXPECT_EQ(c.dimension, 2);
  EXPECT_EQ(c.world[0], 1000);
  EXPECT_EQ(c.world[1], 900);
  EXPECT_EQ(c.world[2], 50);  // not given: the default stays
  EXPECT_EQ(c.boxes, 50000);
  EXPECT_EQ(c.high[0], 10);
  EXPECT_EQ(c.high[1], 11);
  EXPECT_EQ(c.high[2], 12);
  EXPECT_TRUE(c.variable);
  EXPECT_TRUE(c.allowZeroSize);
  EXPECT_EQ(c.distribution, Distribution::kGauss);
  EXPECT_EQ(c.mean, 500.5);
  EXPECT_EQ(c.sigma, 80.0);
  EXPECT_EQ(c.exponent, 2);
  // Giving -s turns randomSeed off, where the defaults test sees it on.
  EXPECT_FALSE(o.randomSeed);
  EXPECT_EQ(c.seed, 42);
  EXPECT_EQ(o.output, "g.txt");
  EXPECT_TRUE(o.quiet);
  ASSERT_TRUE(o.picture.has_value());
  const PictureOptions& p = *o.picture;
  EXPECT_EQ(p.file, "p.png");
  // No format option is given, so the format follows from the .png ending of the file name.
  EXPECT_EQ(p.format, PictureFormat::kPng);
  EXPECT_EQ(p.width, 1200);
  EXPECT_EQ(p.height, 900);
  EXPECT_EQ(p.draw.spPercent, 50);
  EXPECT_EQ(p.draw.spGridLines, 7);
  EXPECT_EQ(p.draw.rgGridStyle, 2);
  EXPECT_FALSE(p.draw.cbShowGrid);
  EXPECT_FALSE(p.draw.cbColouredBoxes);
  // Traced: 12A4fe splits into red 12, green A4 and blue fe; packed with red lowest this is
  // 0xFEA412, and the mixed-case digits show both cases of hex digits are read.
  EXPECT_EQ(p.draw.boxColour, 0xFEA412u);  // RRGGBB as typed, red in the low byte
  EXPECT_EQ(p.draw.rgBoxColour, 1);
  EXPECT_TRUE(p.draw.cbShow3D);
  EXPECT_EQ(p.draw.spDelta, -5);
}

// Each case pairs one refused argument list with the whole expected message, so the wording, the
// long option name and the quoted input are all fixed.
TEST(ParseCommandLineTest, BadUsageNamesTheOption) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // 2147483648 is one past the int32 maximum; +5 shows a leading plus is refused. Short -o is
  // reported as --output, and a line break is echoed escaped as \n. -qv fails because v is taken
  // as a value for -q, not as a second flag. A stray argument is refused even after --.
  const Case cases[] = {
      {{"-d", "4"}, "--dimension: expected 1, 2 or 3, got '4'"},
      {{"--boxes", "2147483648"},
       "--boxes: expected a whole number from 1 to 2147483647, got '2147483648'"},
      {{"--boxes", "+5"}, "--boxes: expected a whole number from 1 to 2147483647, got '+5'"},
      {{"--boxes", "99999999999999999999"},
       "--boxes: expected a whole number from 1 to 2147483647, got '99999999999999999999'"},
      {{"--world", "1,2,3,4"},
       "--world: expected one to three whole numbers X,Y,Z from 1 to 100000, got '1,2,3,4'"},
      {{"--world", "10,,3"},
       "--world: expected one to three whole numbers X,Y,Z from 1 to 100000, got '10,,3'"},
      {{"--high", "0"}, "--high: expected one to three whole numbers X,Y,Z from 1 to 100000, got '0'"},
      {{"--seed", "65536"}, "--seed: expected a whole number from 1 to 65535, got '65536'"},
      {{"--mean", "1.234"},
       "--mean: expected a number with at most two decimals, such as 350 or 350.25, got '1.234'"},
      {{"--mean", "1e3"},
       "--mean: expected a number with at most two decimals, such as 350 or 350.25, got '1e3'"},
      {{"--sigma", "350,5"},
       "--sigma: expected a number with at most two decimals, such as 100 or 80.5, got '350,5'"},
      {{"--mean", std::string_view("1000000000000000000000000000000000000000")},
       "--mean: expected a number with at most two decimals, such as 350 or 350.25, got "
       "'1000000000000000000000000000000000000000'"},
      {{"--distribution", "zipf"},
       "--distribution: expected uniform, gauss, skewed, diagonal, bit, sierpinski, clustered or "
       "parcel, got 'zipf'"},
      {{"--exponent", "3"}, "--exponent: expected 1 or 2, got '3'"},
      {{"-o", ""}, "--output: expected a file name, or - for standard output, got ''"},
      {{"-o", "a\nb"}, "--output: expected a file name without line breaks, got 'a\\nb'"},
      {{"--picture", "x.gif"}, "--picture: expected a file name ending in .svg or .png, got 'x.gif'"},
      {{"--picture", "a.svg", "--size", "0x5"},
       "--size: expected WIDTHxHEIGHT, each from 1 to 10000, such as 603x586, got '0x5'"},
      {{"--picture", "a.svg", "--grid-lines", "4"},
       "--grid-lines: expected a whole number from 5 to 100, got '4'"},
      {{"--picture", "a.svg", "--colour", "red"},
       "--colour: expected six hexadecimal digits RRGGBB, got 'red'"},
      {{"--percent", "50"}, "the picture options need --picture FILE"},
      {{"--format", "xml"}, "--format: expected pelmora, csv, wkt, npy or geojson, got 'xml'"},
      {{"--verify", "a.txt", "-n", "5"},
       "--verify checks a file against its own header and takes no other options but --quiet"},
      {{"--from", ""}, "--from: expected the name of a dataset file, got ''"},
      {{"--nope"}, "unknown option '--nope'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--variable=yes"}, "option '--variable' takes no value"},
      {{"-qv"}, "option '-q' takes no value"},
      {{"--seed"}, "option '--seed' needs a value"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--", "extra"}, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    const StatusOr<CliOptions> outcome = Parse(c.args);
    // The expected message is streamed so a failure names the case, and the message itself is
    // compared below so that the right check, not just any check, has fired.
    EXPECT_FALSE(outcome.ok()) << c.error;
    EXPECT_EQ(outcome.status().message(), c.error);
  }
}

// A family option counts as a generator option, which generatorOptionGiven records whether or not
// its --distribution is named.
TEST(ParseCommandLineTest, FamilyOptionsReachTheirSettings) {
  struct Case {
    std::vector<std::string_view> args;
    int32_t kind;
  };
  // Accepted edges are included: 100000 clusters is the top of its range, 0.49 sits just below the
  // open bound 0.5 of --parcel-split, and .5 without a leading zero reads as 0.5. Sierpinski gets
  // -d 2 because it refuses dimension 1.
  const Case cases[] = {
      {{"--distribution", "diagonal", "--diagonal-fraction", "0.25", "--diagonal-width", ".5"},
       kDiagonal},
      {{"--distribution", "bit", "--bit-probability", "1", "--bit-digits", "30"}, kBit},
      {{"--distribution", "sierpinski", "-d", "2"}, kSierpinski},
      {{"--distribution=clustered", "--clusters=100000", "--cluster-sigma=0.001"}, kClustered},
      {{"--distribution", "parcel", "--parcel-split", "0.49", "--parcel-dither", "0"}, kParcel},
  };
  for (const Case& c : cases) {
    const StatusOr<CliOptions> outcome = Parse(c.args);
    ASSERT_TRUE(outcome.ok()) << outcome.status().message();
    // The kind is compared as int32_t because the case table holds it as a plain integer constant.
    EXPECT_EQ(static_cast<int32_t>(outcome->settings.distribution), c.kind);
    EXPECT_TRUE(outcome->generatorOptionGiven);
  }
  // With no --distribution at all, every family option is still accepted and stored.
  const StatusOr<CliOptions> all =
      Parse({"--diagonal-fraction", "0.25", "--diagonal-width", ".5", "--bit-probability", "1",
             "--bit-digits", "30", "--clusters", "7", "--cluster-sigma", "0.001", "--parcel-split",
             "0.49", "--parcel-dither", "0"});
  ASSERT_TRUE(all.ok()) << all.status().message();
  // In the order of FamilySettings: fraction, width, probability, digits, clusters, sigma,
  // split, dither.
  EXPECT_EQ(FamiliesOf(all->settings),
            (FamilySettings{0.25, 0.5, 1.0, 30, 7, 0.001, 0.49, 0.0}));
  // Defaults as documented.
  EXPECT_EQ(FamiliesOf(Parse({})->settings),
            (FamilySettings{0.5, 0.1, 0.2, 10, 10, 0.02, 0.2, 0.2}));
}

TEST(ParseCommandLineTest, BadFamilyValuesNameTheOptionAndItsRange) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--diagonal-fraction", "1.5"},
       "--diagonal-fraction: expected a number from 0 to 1, got '1.5'"},
      {{"--diagonal-fraction", "-0.1"},
       "--diagonal-fraction: expected a number from 0 to 1, got '-0.1'"},
      {{"--diagonal-width", "0"}, "--diagonal-width: expected a number greater than 0, got '0'"},
      {{"--diagonal-width", "1e-3"},
       "--diagonal-width: expected a number greater than 0, got '1e-3'"},
      {{"--bit-probability", "nan"}, "--bit-probability: expected a number from 0 to 1, got 'nan'"},
      {{"--bit-digits", "31"}, "--bit-digits: expected a whole number from 1 to 30, got '31'"},
      {{"--bit-digits", "2.0"}, "--bit-digits: expected a whole number from 1 to 30, got '2.0'"},
      {{"--clusters", "0"}, "--clusters: expected a whole number from 1 to 100000, got '0'"},
      {{"--cluster-sigma", "0.0"}, "--cluster-sigma: expected a number greater than 0, got '0.0'"},
      {{"--parcel-split", "0.5"},
       "--parcel-split: expected a number greater than 0 and less than 0.5, got '0.5'"},
      {{"--parcel-split", "0"},
       "--parcel-split: expected a number greater than 0 and less than 0.5, got '0'"},
      {{"--parcel-dither", "1.01"}, "--parcel-dither: expected a number from 0 to 1, got '1.01'"},
      {{"--distribution", "sierpinski", "-d", "1"},
       "--distribution sierpinski: the chaos game needs a plane or space, so --dimension 2 or 3 "
       "(got 1)"},
      {{"-d", "1", "--distribution", "sierpinski"},
       "--distribution sierpinski: the chaos game needs a plane or space, so --dimension 2 or 3 "
       "(got 1)"},
  };
  for (const Case& c : cases) {
    const StatusOr<CliOptions> outcome = Parse(c.args);
    EXPECT_FALSE(outcome.ok()) << c.error;
    EXPECT_EQ(outcome.status().message(), c.error);
  }
}

// With a base Settings the parse starts from it instead of the defaults, and the Given flags tell
// which options overrode it.
TEST(ParseCommandLineTest, FromStartsFromTheHeaderAndTracksWhatWasGiven) {
  Settings base;
  base.boxes = 1234;
  base.seed = 77;
  StatusOr<CliOptions> outcome =
      ParseCommandLine(std::vector<std::string_view>{"--from", "f.txt"}, &base);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->fromFile, "f.txt");
  EXPECT_EQ(outcome->settings.boxes, 1234);
  EXPECT_EQ(outcome->settings.seed, 77);
  // The base Settings supplies the seed here, so no random seed is drawn.
  EXPECT_FALSE(outcome->randomSeed);  // the header's seed
  EXPECT_FALSE(outcome->generatorOptionGiven);
  EXPECT_FALSE(outcome->outputGiven);

  // -n counts as a generator option and -o sets outputGiven, while --from alone set neither.
  outcome = ParseCommandLine(
      std::vector<std::string_view>{"--from", "f.txt", "-n", "9", "--format", "wkt", "-o", "x"},
      &base);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->settings.boxes, 9);
  EXPECT_EQ(outcome->format, BoxFormat::kWkt);
  EXPECT_TRUE(outcome->generatorOptionGiven);
  EXPECT_TRUE(outcome->outputGiven);
}

// Each option must appear in the help and be recognised by the parser. Passed with the value x it
// may still fail, but never as an unknown option.
TEST(HelpTextTest, DocumentsEveryOption) {
  const std::string help = HelpText();
  for (const char* option :
       {"--dimension", "--world", "--boxes", "--high", "--variable", "--allow-zero-size",
        "--distribution", "--mean", "--sigma", "--exponent", "--seed", "--output", "--quiet",
        "--picture", "--size", "--percent", "--grid-lines", "--grid-style", "--no-grid",
        "--outline", "--colour", "--random-colour", "--perspective", "--format", "--verify",
        "--from", "--help", "--version", "--diagonal-fraction", "--diagonal-width",
        "--bit-probability", "--bit-digits", "--clusters", "--cluster-sigma", "--parcel-split",
        "--parcel-dither"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
    // For a flag, x is a stray argument, and for a valued option it is a bad value; either way the
    // message must not be "unknown option".
    const StatusOr<CliOptions> outcome = Parse({option, "x"});
    EXPECT_EQ(outcome.status().message().find("unknown option"), std::string::npos) << option;
  }
}

// The range --help gives for --boxes is the one the option accepts: both ends pass, one beyond
// either end is refused.
TEST(HelpTextTest, BoxesRangeIsTheAcceptedOne) {
  // The range is read from the --boxes line of the help rather than hard-coded. The regex allows
  // signed bounds, so a negative low end would still be captured and tried.
  const std::string help = HelpText();
  std::smatch range;
  ASSERT_TRUE(std::regex_search(help, range,
                                std::regex(R"(--boxes N +number of boxes, (-?\d+)\.\.(-?\d+) )")))
      << help;
  // int64_t keeps high + 1 from overflowing when the high end is the int32 maximum.
  const int64_t low = std::stoll(range[1]);
  const int64_t high = std::stoll(range[2]);
  // Each end must pass and one beyond each end must fail; with 1..2147483647 that tries 1,
  // 2147483647, 0 and 2147483648.
  for (const auto& [value, accepted] :
       {std::pair{low, true}, std::pair{high, true}, std::pair{low - 1, false},
        std::pair{high + 1, false}}) {
    const std::string text = std::to_string(value);
    // Labels any failure below with the value being tried.
    SCOPED_TRACE(text);
    const StatusOr<CliOptions> outcome = Parse({"--boxes", text});
    EXPECT_EQ(outcome.ok(), accepted) << outcome.status().message();
    if (accepted) {
      EXPECT_EQ(outcome->settings.boxes, value);
    }
  }
}

}  // namespace
}  // namespace pelmora

namespace pelmora {
namespace {

// Every setting of the settings table is an option, shown in --help, and changes the dataset:
// with a value the table's check refuses, the message is the table's wording.
TEST(HelpTextTest, EverySettingOfTheTableIsAnOption) {
  const std::string help = HelpText();
  for (const SettingDescriptor& setting : SettingTable()) {
    const std::string option = "--" + std::string(setting.option);
    // A setting with a value name is shown as "--option " followed by that name, so the space is
    // added to the search; a flag is matched by its name alone.
    EXPECT_NE(help.find(option + (setting.valueName.empty() ? "" : " ")), std::string::npos)
        << option;
    // A flag takes no value, so it is parsed alone; it must be accepted and counted as a generator
    // option.
    if (setting.type == SettingType::kFlag) {
      const StatusOr<CliOptions> outcome = Parse({option});
      ASSERT_TRUE(outcome.ok()) << option << ": " << outcome.status().message();
      EXPECT_TRUE(outcome->generatorOptionGiven) << option;
      continue;
    }
    // Every valued setting refuses x. The expected message is built from the table's accepted
    // text, so the table is the one place each range is worded.
    const StatusOr<CliOptions> refused = Parse({option, "x"});
    EXPECT_EQ(refused.status().message(), option + ": expected " + std::string(setting.accepted) + ", got 'x'");
  }
}

}  // namespace
}  // namespace pelmora

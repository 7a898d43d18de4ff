/*
 * Parses the command line into a CliOptions and builds the --help text. A list of option rules,
 * built once from a fixed set plus one entry for each row of the dataset settings table and the
 * query settings table, pairs each long and short name with a handler that checks a value and
 * stores it. ParseCommandLine looks up each argument in that list and collects its value from "=",
 * from the rest of a short option, or from the next argument, then calls the handler. Settings
 * from a file header, when passed, are the starting values that arguments override. Cross-option
 * rules are checked only after the last argument, and the help text reuses the same tables.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "laws/families.h"
#include "base/quoted.h"
#include "queries/query_settings.h"
#include "settings/setting_checks.h"
#include "settings/setting_table.h"
#include "settings/setting_values.h"

namespace pelmora {

namespace {

using Handler = std::function<std::string(CliOptions&, std::string_view)>;

// One accepted option. The long name is matched after "--" and the one-letter name after "-". The
// handler gets the options being filled and the value text, which is empty for an option that
// takes no value.
struct OptionRule {
  const char* longName;
  char shortName;  // 0 when there is none
  // When true and no value is attached, the next argument is consumed as the value even if it
  // starts with "-". When false, an attached value is an error.
  bool takesValue;
  Handler apply;  // returns an error text, or "" when the value is good
};

// The options that change the dataset a run makes (not where it goes or how it is shown): the
// settings table's.
bool ChangesTheDataset(std::string_view name) {
  // An option counts as changing the dataset exactly when the settings table has a row for it;
  // ParseCommandLine uses this to set generatorOptionGiven.
  return FindSetting(name) != nullptr;
}

std::string Expect(std::string_view option, std::string_view accepted, std::string_view value) {
  // Every handler error starts with the option as typed with two dashes, so Expect("size", ...)
  // gives "--size: " followed by ExpectedGot's text.
  return "--" + std::string(option) + ": " + ExpectedGot(accepted, value);
}

PictureOptions& Picture(CliOptions& o) {
  // Any picture option creates the picture options, even without --picture. ParseCommandLine later
  // refuses picture options whose file name is still empty, and that is how a picture option given
  // alone is caught.
  if (!o.picture) o.picture.emplace();
  return *o.picture;
}

std::string ApplyColour(PictureOptions& picture, std::string_view value) {
  // Checking the length first means from_chars sees exactly six characters; a sign or a "0x"
  // prefix then fails to parse as base 16.
  if (value.size() != 6) return Expect("colour", "six hexadecimal digits RRGGBB", value);
  uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + 6, rgb, 16);
  // The end check refuses text that is only partly hexadecimal: "12G456" parses as 0x12 and stops
  // at the G.
  if (error != std::errc() || end != value.data() + 6) {
    return Expect("colour", "six hexadecimal digits RRGGBB", value);
  }
  // RRGGBB as typed; a Colour keeps red in its low byte.
  picture.draw.boxColour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  // Example: "FF8000" reads as rgb 0xFF8000, and the swap stores 0x0080FF, with red 0xFF in the
  // low byte, green 0x80 in place, and blue 0x00 in the high byte.
  return std::string();
}

// The handlers of table rows keep references to those rows, so the tables must outlive the cached
// list. The lookups return the first matching rule, so a fixed option here would hide a table
// option of the same name.
std::vector<OptionRule> MakeOptions() {
  std::vector<OptionRule> options = {
      {"output", 'o', true,
       [](CliOptions& o, std::string_view v) {
         // Only an empty name is refused here; "-" is accepted and means standard output.
         if (v.empty()) return Expect("output", "a file name, or - for standard output", v);
         // The name is a line of the header: a line break in it would make the file unreadable.
         if (v.find_first_of("\r\n") != std::string_view::npos) {
           return Expect("output", "a file name without line breaks", v);
         }
         // The name is kept exactly as typed, because it is written into the header as given.
         o.output = std::string(v);
         return std::string();
       }},
      {"format", 0, true,
       [](CliOptions& o, std::string_view v) {
         // Matching is exact and case-sensitive: "CSV" or "Csv" falls through to the error.
         if (v == "pelmora")
           o.format = BoxFormat::kPelmora;
         else if (v == "csv")
           o.format = BoxFormat::kCsv;
         else if (v == "wkt")
           o.format = BoxFormat::kWkt;
         else if (v == "npy")
           o.format = BoxFormat::kNpy;
         else if (v == "geojson")
           o.format = BoxFormat::kGeoJson;
         else
           return Expect("format", "pelmora, csv, wkt, npy or geojson", v);
         return std::string();
       }},
      {"verify", 0, true,
       [](CliOptions& o, std::string_view v) {
         // Only an empty name is refused here; the file is not opened during parsing.
         if (v.empty()) return Expect("verify", "the name of a dataset file", v);
         o.verifyFile = std::string(v);
         return std::string();
       }},
      {"from", 0, true,
       [](CliOptions& o, std::string_view v) {
         if (v.empty()) return Expect("from", "the name of a dataset file", v);
         o.fromFile = std::string(v);
         return std::string();
       }},
      {"answers", 0, true,
       [](CliOptions& o, std::string_view v) {
         if (v.empty()) return Expect("answers", "a file name", v);
         o.answersFile = std::string(v);
         return std::string();
       }},
      {"check-answers", 0, true,
       [](CliOptions& o, std::string_view v) {
         if (v.empty()) return Expect("check-answers", "the name of an answers file", v);
         o.checkAnswersFile = std::string(v);
         return std::string();
       }},
      {"quiet", 'q', false,
       [](CliOptions& o, std::string_view) {
         o.quiet = true;
         return std::string();
       }},
      {"help", 'h', false,
       [](CliOptions& o, std::string_view) {
         // This only sets a flag. Parsing goes on, so a bad option after --help is still refused.
         o.help = true;
         return std::string();
       }},
      {"version", 0, false,
       [](CliOptions& o, std::string_view) {
         o.version = true;
         return std::string();
       }},
      {"picture", 0, true,
       [](CliOptions& o, std::string_view v) {
         PictureOptions& picture = Picture(o);
         const std::optional<PictureFormat> format =
             PictureFormatOf(v, PictureNameRule::kExactExtension);
         if (!format) return Expect("picture", "a file name ending in .svg or .png", v);
         // The picture format comes from the file name's ending, and both the format and the whole
         // name are kept.
         picture.format = *format;
         picture.file = std::string(v);
         return std::string();
       }},
      {"size", 0, true,
       [](CliOptions& o, std::string_view v) {
         // The value is split at the first 'x', so "603x586" gives width 603 and height 586, each
         // checked against 1 to 10000; without an 'x' the value is refused.
         const size_t x = v.find('x');
         const std::string accepted = "WIDTHxHEIGHT, each from 1 to 10000, such as 603x586";
         if (x == std::string_view::npos) return Expect("size", accepted, v);
         const auto w = ParseWholeNumber(v.substr(0, x), 1, 10000);
         const auto h = ParseWholeNumber(v.substr(x + 1), 1, 10000);
         if (!w || !h) return Expect("size", accepted, v);
         // Picture(o) returns the same object on both calls, so width and height land in one set
         // of picture options.
         Picture(o).width = *w;
         Picture(o).height = *h;
         return std::string();
       }},
      {"percent", 0, true,
       [](CliOptions& o, std::string_view v) {
         const auto p = ParseWholeNumber(v, 1, 100);
         if (!p) return Expect("percent", "a whole number from 1 to 100", v);
         Picture(o).draw.spPercent = *p;
         return std::string();
       }},
      {"grid-lines", 0, true,
       [](CliOptions& o, std::string_view v) {
         const auto n = ParseWholeNumber(v, 5, 100);
         if (!n) return Expect("grid-lines", "a whole number from 5 to 100", v);
         Picture(o).draw.spGridLines = *n;
         return std::string();
       }},
      {"grid-style", 0, true,
       [](CliOptions& o, std::string_view v) {
         DrawSettings& draw = Picture(o).draw;
         // The names map to the stored codes 0, 1 and 2, in the order dash, dot, dashdot.
         if (v == "dash")
           draw.rgGridStyle = 0;
         else if (v == "dot")
           draw.rgGridStyle = 1;
         else if (v == "dashdot")
           draw.rgGridStyle = 2;
         else
           return Expect("grid-style", "dash, dot or dashdot", v);
         return std::string();
       }},
      {"no-grid", 0, false,
       [](CliOptions& o, std::string_view) {
         // No option here turns the grid back on once --no-grid is given.
         Picture(o).draw.cbShowGrid = false;
         return std::string();
       }},
      {"outline", 0, false,
       [](CliOptions& o, std::string_view) {
         Picture(o).draw.cbColouredBoxes = false;
         return std::string();
       }},
      {"colour", 0, true,
       [](CliOptions& o, std::string_view v) { return ApplyColour(Picture(o), v); }},
      {"random-colour", 0, false,
       [](CliOptions& o, std::string_view) {
         Picture(o).draw.rgBoxColour = 1;
         return std::string();
       }},
      {"perspective", 0, true,
       [](CliOptions& o, std::string_view v) {
         // Every int32 value is accepted. Any delta, 0 included, also turns on the 3D view.
         const auto delta = ParseWholeNumber(v, INT32_MIN, INT32_MAX);
         if (!delta) return Expect("perspective", "a whole number (the delta)", v);
         Picture(o).draw.cbShow3D = true;
         Picture(o).draw.spDelta = *delta;
         return std::string();
       }},
  };
  // Every setting of a dataset, as the settings table describes it; a seed given makes the run's
  // seed constant.
  for (const SettingDescriptor& setting : SettingTable()) {
    // The long name points into the table's option text and is later compared as a C string, so
    // that text must end in a NUL. Every setting type except kFlag takes a value, and a short
    // option of 0 means there is none.
    options.push_back({setting.option.data(), setting.shortOption,
                       setting.type != SettingType::kFlag,
                       [&setting](CliOptions& o, std::string_view v) {
                         // The message from SetFromText becomes the parse error unchanged.
                         const Status set = SetFromText(setting, v, o.settings);
                         if (!set.ok()) return set.message();
                         // The seed row is found by its member pointer; a seed given on the
                         // command line clears randomSeed, so the run uses that seed.
                         if (setting.whole == &Settings::seed) o.randomSeed = false;
                         return std::string();
                       }});
  }
  // Every setting of a query workload, as its table describes it; a query seed given makes the
  // workload's seed constant.
  for (const QuerySettingDescriptor& setting : QuerySettingTable()) {
    // Query options have no one-letter form and always take a value.
    options.push_back({setting.option.data(), 0, true,
                       [&setting](CliOptions& o, std::string_view v) {
                         const Status set = SetQueryFromText(setting, v, o.queries);
                         if (!set.ok()) return set.message();
                         // The query seed row is found by its option text, and giving it clears
                         // randomQuerySeed.
                         if (setting.option == "query-seed") o.randomQuerySeed = false;
                         return std::string();
                       }});
  }
  return options;
}

const std::vector<OptionRule>& Options() {
  // The list is built on the first call through a function-local static and shared by every later
  // lookup.
  static const std::vector<OptionRule> options = MakeOptions();
  return options;
}

const OptionRule* FindLong(std::string_view name) {
  for (const OptionRule& rule : Options()) {
    // This is a linear search, and the first match wins.
    if (name == rule.longName) return &rule;
  }
  return nullptr;
}

const OptionRule* FindShort(char name) {
  for (const OptionRule& rule : Options()) {
    // The shortName check keeps options that have no short form from ever matching.
    if (rule.shortName != 0 && rule.shortName == name) return &rule;
  }
  return nullptr;
}

// Every parse failure is reported as an InvalidSetting status.
Status Error(std::string message) { return Status::InvalidSetting(std::move(message)); }

// What the workload options do not allow together; empty when they go together.
std::string CheckWorkloadOptions(const CliOptions& o, bool queryOptionGiven, bool formatGiven) {
  // The checks run in a fixed order, and the first one that fails gives the message. If IsWorkload
  // is false, any query option, --answers or --check-answers is refused.
  if (!o.IsWorkload()) {
    if (queryOptionGiven || o.answersFile || o.checkAnswersFile) {
      return "the query options, --answers and --check-answers need queries: --range-queries K "
             "or --knn-queries K";
    }
    return {};
  }
  // Only an explicit --format is checked here, so the default format always passes.
  if (formatGiven && o.format != BoxFormat::kPelmora && o.format != BoxFormat::kCsv) {
    return "--format: a workload is written as pelmora (its own header) or csv";
  }
  // For example, "--range-queries 10 --knn-queries 5 --format csv" is refused, because one CSV
  // file holds one kind of query.
  if (o.format == BoxFormat::kCsv && o.queries.rangeQueries > 0 && o.queries.knnQueries > 0) {
    return "--format csv: a CSV file holds range queries or kNN queries, not both (write them "
           "with two commands, or in the default format, which holds both)";
  }
  // Except when checking answers, a workload is written only to a file given with -o.
  if (!o.checkAnswersFile && !o.outputGiven) {
    return "a workload needs -o FILE for its queries (it writes no dataset file)";
  }
  if (o.checkAnswersFile) {
    // A picture counts as present as soon as any picture option is given, even without --picture
    // FILE.
    if (o.outputGiven || o.answersFile || o.picture) {
      return "--check-answers compares and writes nothing: it takes no -o, --answers or "
             "--picture";
    }
    // The answers can be checked only against a workload that can be made again: either --from, or
    // fixed values for both seeds (a header passed in also clears both random-seed flags).
    if (!o.fromFile && (o.randomSeed || o.randomQuerySeed)) {
      return "--check-answers needs the workload the answers are for: --from WORKLOAD, or "
             "--seed and --query-seed";
    }
  }
  return {};
}

}  // namespace

// Header settings, when passed, are copied in before any argument so the command line overrides
// them. Their seeds count as given, so randomSeed and randomQuerySeed are cleared.
StatusOr<CliOptions> ParseCommandLine(std::span<const std::string_view> args,
                                      const Settings* fromHeader,
                                      const QuerySettings* queriesFromHeader) {
  CliOptions options;
  if (fromHeader != nullptr) {
    options.settings = *fromHeader;
    options.randomSeed = false;
  }
  if (queriesFromHeader != nullptr) {
    options.queries = *queriesFromHeader;
    options.randomQuerySeed = false;
  }
  // These flags record which options appeared, for the cross-option checks after the loop.
  bool otherThanVerify = false;
  bool queryOptionGiven = false;
  bool formatGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // "--" ends the options; since no plain arguments are accepted, anything after it is refused.
    if (arg == "--") {
      if (i + 1 < args.size()) return Error("unexpected argument " + QuoteExcerpt(args[i + 1]));
      break;
    }
    const OptionRule* rule = nullptr;
    std::string shown;  // the option as the user wrote it, for messages
    std::optional<std::string_view> value;
    if (arg.starts_with("--")) {
      // "--name=value" is split at the first '='. "--size=3x4" gives the name "size" and the value
      // "3x4", and "--output=" gives an empty value, which its handler refuses.
      const std::string_view body = arg.substr(2);
      const size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      rule = FindLong(name);
      shown = "--" + std::string(name);
      if (rule == nullptr) return Error("unknown option " + QuoteExcerpt(shown));
      if (equals != std::string_view::npos) {
        if (!rule->takesValue) return Error("option '" + shown + "' takes no value");
        value = body.substr(equals + 1);
      }
    } else if (arg.size() >= 2 && arg[0] == '-') {
      rule = FindShort(arg[1]);
      shown = std::string(arg.substr(0, 2));
      if (rule == nullptr) return Error("unknown option " + QuoteExcerpt(shown));
      if (arg.size() > 2) {
        if (!rule->takesValue) return Error("option '" + shown + "' takes no value");
        value = arg.substr(2);
      }
    } else {
      return Error("unexpected argument " + QuoteExcerpt(arg));
    }
    // The next argument is taken as the value whatever it looks like, so "-o --quiet" writes to a
    // file named "--quiet".
    if (rule->takesValue && !value) {
      if (i + 1 >= args.size()) return Error("option '" + shown + "' needs a value");
      value = args[++i];
    }
    // Options without a value get an empty view.
    const std::string error = rule->apply(options, value.value_or(std::string_view()));
    if (!error.empty()) return Error(error);
    // The bookkeeping uses the rule's long name, so a short form such as -o counts the same as
    // --output.
    const std::string_view name = rule->longName;
    if (name == "output") options.outputGiven = true;
    if (ChangesTheDataset(name)) options.generatorOptionGiven = true;
    if (FindQuerySetting(name) != nullptr) queryOptionGiven = true;
    if (name == "format") formatGiven = true;
    // Only --verify and --quiet may appear together with --verify.
    if (name != "verify" && name != "quiet") otherThanVerify = true;
  }
  if (options.verifyFile && otherThanVerify) {
    return Error(
        "--verify checks a file against its own header and takes no other options but "
        "--quiet");
  }
  // This runs after all arguments, so the refusal holds whatever order distribution and dimension
  // were given in.
  if (options.settings.distribution == Distribution::kSierpinski &&
      options.settings.dimension == 1) {
    return Error(kSierpinskiDimensionMessage);
  }
  // With --from, the workload options are checked once its header's settings are in.
  if (const std::string error = options.fromFile && fromHeader == nullptr
                                    ? std::string()
                                    : CheckWorkloadOptions(options, queryOptionGiven, formatGiven);
      !error.empty()) {
    return Error(error);
  }
  // A picture option alone is a slip, not a request for a picture.
  if (options.picture && options.picture->file.empty()) {
    return Error("the picture options need --picture FILE");
  }
  return options;
}

namespace {

// A setting's lines of --help: "  -x, --option V" in a column of 21 (wider when the option is),
// then its help; further lines of the help stand under the first.
std::string HelpLines(std::string_view option) {
  // The name must be a row of the settings table, because FindSetting's result is dereferenced
  // without a check.
  const SettingDescriptor& setting = *FindSetting(option);
  // "  -x, " and the six spaces are both six characters wide, so every long name starts in the
  // same column.
  std::string line = setting.shortOption != 0 ? std::string("  -") + setting.shortOption + ", "
                                              : std::string(6, ' ');
  std::string name = "--" + std::string(setting.option);
  if (!setting.valueName.empty()) name += " " + std::string(setting.valueName);
  // The name is padded to at least 21 characters and always followed by two spaces. "--boxes N" (9
  // characters) becomes 21 characters, so the help starts at column 27, the same column as indent.
  name.resize(std::max<size_t>(21, name.size() + 2), ' ');
  line += name;
  const std::string indent(27, ' ');
  std::string_view help = setting.help;
  // Each '\n' in the help ends a line and starts the next under the first line's help text, 27
  // spaces in.
  for (size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1)) {
    line += std::string(help.substr(0, end)) + "\n" + indent;
  }
  return line + std::string(help) + "\n";
}

// A workload setting's lines of --help, as HelpLines lays out a dataset setting's, with its
// default in brackets where it has one.
std::string QueryHelpLines() {
  std::string lines;
  const std::string indent(27, ' ');
  for (const QuerySettingDescriptor& setting : QuerySettingTable()) {
    // Every query setting is shown with a value name and without a short option.
    std::string name = "--" + std::string(setting.option) + " " + std::string(setting.valueName);
    name.resize(std::max<size_t>(21, name.size() + 2), ' ');
    std::string line = std::string(6, ' ') + name;
    std::string help(setting.help);
    // The default is appended before the split, so it ends the last line of the help.
    if (!setting.defaultText.empty()) help += " (" + std::string(setting.defaultText) + ")";
    std::string_view rest = help;
    for (size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      line += std::string(rest.substr(0, end)) + "\n" + indent;
    }
    lines += line + std::string(rest) + "\n";
  }
  return lines;
}

// The lines of every family parameter, in the table's order.
std::string FamilyHelpLines() {
  std::string lines;
  for (const SettingDescriptor& setting : SettingTable()) {
    // The family parameters are kept in table order, and each gets its usual layout.
    if (IsFamilyParameter(setting)) lines += HelpLines(setting.option);
  }
  return lines;
}

// The listed settings are shown in the order given, which is how each section of the help chooses
// its rows.
std::string HelpLines(std::initializer_list<std::string_view> options) {
  std::string lines;
  for (std::string_view option : options) lines += HelpLines(option);
  return lines;
}

}  // namespace

// The fixed text is joined with lines built from the settings tables, so the help for each setting
// follows its table row.
std::string HelpText() {
  return R"(Usage: pelmora-gen [OPTION]...
Generate a synthetic spatial dataset of axis-aligned boxes and write it to a dataset file;
the same settings and seed always give the same file, byte for byte. Defaults are the
window's start values; limits are its fields'.

World and boxes:
)" + HelpLines({"dimension", "world", "boxes", "high", "variable", "allow-zero-size"}) + R"(
Distribution of the box positions:
)" + HelpLines({"distribution", "mean", "sigma", "exponent"}) + R"(
Distribution families of spatial benchmarks (each gives the low corner of a box; parcel cuts
the world into the boxes itself, without the high ranges):
      --distribution D     also diagonal, bit, sierpinski (2D and 3D), clustered or parcel
)" + FamilyHelpLines() + R"(                           Reals are digits with an optional full stop (0.25, 3, .5).

Seed and output:
)" + HelpLines({"seed"}) + R"(  -o, --output FILE        dataset file, written into its header as given (Output.txt);
                           - writes the dataset to standard output
  -q, --quiet              print nothing but errors

Other formats, checking and repeating:
      --format F           pelmora (the dataset file), csv, wkt, npy or geojson
                           (pelmora); an output name ending in .gz or .zst is
                           compressed (gzip, Zstandard), and --verify and --from
                           read such names the same way
      --verify FILE        regenerate FILE from the settings in its header and compare
                           byte for byte: "identical" and status 0, or the first line that
                           differs (or that the file is truncated) and status 1
      --from FILE          take every setting from FILE's header; other options override

Query workloads (made in place of the dataset file, for the dataset of the options above or
of --from's header, which is generated again and not read; -o is the workload):
)" + QueryHelpLines() + R"(      --answers FILE       write the exact answers, a line "Q: n n ..." a query:
                           numbers ascending (range) or nearest first (kNN)
      --check-answers FILE compare FILE's answers with the exact ones (range answers as
                           sets, kNN answers in order): status 0 when all agree, else 1
                           and the first query that differs; writes nothing
A workload file has a header like a dataset file's, which --verify and --from read;
--format csv writes its queries as CSV instead (one kind of query a file); --picture
draws the dataset with a blue frame around each query.

Picture of the run (the redraw that follows "Create Dataset" in the window):
      --picture FILE       write the picture to FILE.svg or FILE.png
      --size WxH           drawing area in pixels, each 1..10000 (603x586)
      --percent P          percent of boxes to show, 1..100 (100)
      --grid-lines N       number of grid lines, 5..100 (10)
      --grid-style S       dash, dot or dashdot (dot)
      --no-grid            no grid lines
      --outline            outlined boxes ("Coloured Boxes" unchecked)
      --colour RRGGBB      constant box colour (FF0000, red)
      --random-colour      a random colour for each box
      --perspective DELTA  "Attempt to show 3D world" with that delta, any whole number

  -h, --help               show this help and exit
      --version            show the version and exit

Exit status: 0 when the dataset was written, 1 when the run was refused or failed (the
message on standard error), 2 for bad usage.
)";
}

}  // namespace pelmora

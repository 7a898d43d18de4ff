// The command line of pelmora-gen: parsed into the settings of a run and what it writes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drawing/picture_file.h"
#include "drawing/scene.h"
#include "formats/box_formats.h"
#include "pelmora/queries.h"
#include "pelmora/settings.h"
#include "pelmora/status.h"
#include "run/run_services.h"

namespace pelmora {

// The picture of a run: the scene redraw that follows "Create Dataset", on a paint box of
// width x height.
struct PictureOptions {
  std::string file;
  PictureFormat format = PictureFormat::kSvg;
  int32_t width = 603;  // the drawing area at start
  int32_t height = 586;
  DrawSettings draw;
};

struct CliOptions {
  Settings settings;        // the window's start values unless an option says otherwise
  bool randomSeed = true;   // no --seed (and no --from): the run draws one
  std::string output = "Output.txt";  // -o: the dataset's file, "-" for standard output
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::optional<PictureOptions> picture;
  BoxFormat format = BoxFormat::kPelmora;
  std::optional<std::string> verifyFile;  // --verify: check this file, generate nothing else
  std::optional<std::string> fromFile;    // --from: the settings come from this file's header
  bool outputGiven = false;               // -o was given
  bool generatorOptionGiven = false;      // an option that changes the dataset was given

  // A query workload over the dataset, made in place of the dataset file when it asks for
  // queries (IsWorkload): -o is then the workload, in the default format or CSV.
  QuerySettings queries;
  bool randomQuerySeed = true;                   // no --query-seed (and no workload --from)
  std::optional<std::string> answersFile;        // --answers: the exact answers, one line a query
  std::optional<std::string> checkAnswersFile;   // --check-answers: compare these with the exact
  bool IsWorkload() const { return queries.rangeQueries > 0 || queries.knnQueries > 0; }
};

// Parses the arguments after the program name. GNU style: "--name value", "--name=value",
// "-x value", "-xvalue"; flags take no value. Every number is checked against the limits of its
// setting; "--" ends the options, and there are no other arguments. Bad usage is a failure
// (kInvalidSetting) whose message names the option and what it accepts.
// fromHeader, when given, holds the settings the options start from, with their seed: those of
// the --from file's header (the caller reads it and parses again). Otherwise they start from
// the defaults of Settings and a random seed. queriesFromHeader, likewise, holds the settings of
// a workload's header, with its query seed.
StatusOr<CliOptions> ParseCommandLine(std::span<const std::string_view> args,
                                      const Settings* fromHeader = nullptr,
                                      const QuerySettings* queriesFromHeader = nullptr);

// The --help text; every option with its default.
std::string HelpText();

inline constexpr const char* kVersionText = "pelmora-gen (Pelmora) 1.0\n";

}  // namespace pelmora

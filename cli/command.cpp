/*
 * Runs the pelmora-gen command line: it parses the options, then prints help or the version,
 * verifies a dataset or workload file, makes a query workload, or streams a dataset into its
 * output, with an optional picture. Command::Run picks the path; with --from it first reads the
 * named file's headers and parses the command line again over their settings. Generate and
 * GenerateWorkload open every output before any work, then write and complete them, and commit
 * them only after all are complete. SameFile keeps two options from naming one file, and
 * HeldOutput and ReplayedInput fit an output and an input to this order.
 */
#include "cli/command.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/picture.h"
#include "cli/progress_line.h"
#include "cli/workload.h"
#include "formats/box_formats.h"
#include "files/compressed_output.h"
#include "formats/dataset_header.h"
#include "run/dataset_verify.h"
#include "formats/dataset_writer.h"
#include "run/run_services.h"
#include "base/quoted.h"
#include "run/stream_run.h"

namespace pelmora {

namespace {

// The identity of the file a name stands for, following links: the file itself when it exists,
// else its folder and last name, so that "x" and "./x" are one file before either exists.
struct FileIdentity {
  // Device and inode of the file itself, or of its folder when the file does not exist.
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // the last name, when the file does not exist

  // Compares all three fields, so an existing file, with its empty name, and a missing name
  // compare by different device and inode pairs.
  bool operator==(const FileIdentity&) const = default;
};

// stat follows links, so a link and its target give one identity; "x" and "./x" both give the
// folder "." and the name "x"; no identity when even the folder cannot be read.
std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) == 0) return FileIdentity{info.st_dev, info.st_ino, ""};
  const std::filesystem::path path(name);
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (stat(folder.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, path.filename().string()};
}

// Equal strings are one file without any stat; otherwise both identities must be known and equal,
// so a name whose folder cannot be read never matches.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto first = IdentityOf(a);
  const auto second = IdentityOf(b);
  return first && second && *first == *second;
}

// An output whose commit only completes it: the run that writes it commits, the command then
// puts it in place with its other outputs.
class HeldOutput final : public Output {
 public:
  explicit HeldOutput(Output& inner) : inner_(inner) {}
  void Write(std::string_view bytes) override { inner_.Write(bytes); }
  const Status& status() const override { return inner_.status(); }
  Status Complete() override { return inner_.Complete(); }
  // Commit only completes the inner output, so the run that writes through this wrapper cannot
  // make the file replace its old one; Generate commits the inner output itself once the picture
  // is drawn too.
  Status Commit() override { return inner_.Complete(); }
  void Discard() noexcept override { inner_.Discard(); }

 private:
  // A reference: the wrapped output must outlive this wrapper, as the dataset output does in
  // Generate.
  Output& inner_;
};

// The bytes already read from an input, then the rest of it.
class ReplayedInput final : public Input {
 public:
  // read is a view: the string behind it must outlive this input, as the bytes string does in
  // Verify.
  ReplayedInput(std::string_view read, Input& rest) : read_(read), rest_(rest) {}
  // Hands out the held bytes first, at most size per call, then passes every later call to rest;
  // with 10 bytes held and size 4, the calls get 4, 4 and 2 held bytes, and the fourth reads from
  // rest.
  Status Read(char* buffer, size_t size, size_t* got) override {
    if (read_.empty()) return rest_.Read(buffer, size, got);
    *got = std::min(size, read_.size());
    read_.copy(buffer, *got);
    read_.remove_prefix(*got);
    return Status::Ok();
  }

 private:
  std::string_view read_;
  Input& rest_;
};

class Command {
 public:
  // Holds args and io by span and reference, so both must outlive the command; RunCommand builds
  // and runs it in one expression.
  Command(std::span<const std::string_view> args, CommandIo& io) : args_(args), io_(io) {}

  int Run() {
    StatusOr<CliOptions> parsed = ParseCommandLine(args_);
    // Options that do not parse are bad usage, not a failure.
    if (!parsed.ok()) return Usage(parsed.status().message());
    if (parsed->help) {
      io_.out += HelpText();
      return kExitCompleted;
    }
    if (parsed->version) {
      io_.out += kVersionText;
      return kExitCompleted;
    }
    // Verification comes before --from, so a verify run reads only the file it checks.
    if (parsed->verifyFile) return Verify(*parsed->verifyFile, parsed->quiet);
    if (parsed->fromFile) {
      const std::string from = *parsed->fromFile;
      // The output name is never read from the header, so --from needs -o unless it only checks
      // answers.
      if (!parsed->outputGiven && !parsed->checkAnswersFile) {
        return Usage("--from needs -o FILE: the output is never taken from the header of " +
                     QuoteName(from));
      }
      // Clashing names are refused before the --from file is even opened.
      if (const auto same = SameFiles(*parsed)) return Usage(*same);
      // The header's settings first (a workload's too); then every option given on top of them.
      std::string consumed;
      const std::unique_ptr<Input> input = io_.openInput(from);
      const StatusOr<FileHeaders> headers = ReadFileHeaders(*input, from, &consumed);
      if (!headers.ok()) return Failure(headers.status().message());
      // The second parse starts from the header's dataset settings and, for a workload, its query
      // settings, so every option given on the command line overrides them.
      parsed = ParseCommandLine(args_, &headers->dataset.settings,
                                headers->queries ? &*headers->queries : nullptr);
      if (!parsed.ok()) return Usage(parsed.status().message());
    }
    if (parsed->IsWorkload()) return GenerateWorkload(*parsed);
    return Generate(*parsed);
  }

 private:
  // Bad usage: the message with the program's name and a pointer to --help, on standard error.
  int Usage(const std::string& error) {
    io_.err += "pelmora-gen: " + error + "\nTry 'pelmora-gen --help' for more information.\n";
    return kExitBadUsage;
  }

  int Failure(const std::string& message) {
    io_.err += "pelmora-gen: " + message + "\n";
    return kExitFailed;
  }

  int Verify(const std::string& name, bool quiet) {
    // A workload is made again from its headers and compared whole; a dataset file is compared
    // as it is read, from its first byte again (the bytes read to tell the two apart come first).
    std::string bytes;
    const std::unique_ptr<Input> opened = io_.openInput(name);
    const StatusOr<FileHeaders> headers = ReadFileHeaders(*opened, name, &bytes);
    // A header that reads and carries query settings marks a workload.
    if (headers.ok() && headers->queries) {
      return VerifyWorkload(name, *headers, *opened, bytes, quiet);
    }
    // A workload whose own header does not read: said as a dataset's header would be.
    const std::string named = QuoteName(name) + ": ";
    // The quoted name at the front of the header's message is swapped for the escaped name, and
    // the verdict goes to standard output as any other verdict does.
    if (!headers.ok() && IsWorkloadFile(bytes) && headers.status().message().starts_with(named)) {
      io_.out += EscapeText(name) + ": " + headers.status().message().substr(named.size()) + "\n";
      return kExitFailed;
    }
    // The bytes consumed by the header read come first, so VerifyDataset sees the file from its
    // first byte.
    ReplayedInput input(bytes, *opened);
    const Status verdict = VerifyDataset(input);
    // Only an I/O error is a failure on standard error; a mismatch is a verdict, reported on
    // standard output.
    if (verdict.code() == StatusCode::kIoError) return Failure(verdict.message());
    if (!quiet || !verdict.ok()) {
      io_.out += EscapeText(name) + ": " + (verdict.ok() ? "identical" : verdict.message()) + "\n";
    }
    return verdict.ok() ? kExitCompleted : kExitFailed;
  }

  int VerifyWorkload(const std::string& name, const FileHeaders& headers, Input& input,
                     std::string& bytes, bool quiet) {
    // After this, bytes holds the whole file, header included, for the comparison.
    if (const Status read = ReadRest(input, &bytes); !read.ok()) return Failure(read.message());
    Status verdict;
    const StatusOr<Workload> workload = MakeWorkload(headers.dataset.settings, *headers.queries,
                                                     Workers());
    if (workload.ok()) {
      std::string expected;
      MemoryOutput out(&expected);
      // The expected file is written into memory under the output name of the dataset header, then
      // committed before it is compared.
      verdict = WriteWorkloadFile(*workload, headers.dataset.outputName, out);
      if (verdict.ok()) verdict = out.Commit();
      if (verdict.ok()) verdict = CompareWorkload(expected, bytes);
    } else {
      verdict = Status::Unreadable("its header's settings make no workload: " +
                                   workload.status().message());
    }
    if (!quiet || !verdict.ok()) {
      io_.out += EscapeText(name) + ": " + (verdict.ok() ? "identical" : verdict.message()) + "\n";
    }
    return verdict.ok() ? kExitCompleted : kExitFailed;
  }

  // Two workers when there is more than one hardware thread; hardware_concurrency gives 0 when it
  // cannot tell, which also gives one.
  static int Workers() { return std::thread::hardware_concurrency() > 1 ? 2 : 1; }

  // A query workload for the dataset of options, in place of the dataset file: the workload
  // (-o) and its answers (--answers) are written and committed together, or the answers of
  // another program compared with the exact ones (--check-answers).
  int GenerateWorkload(const CliOptions& options) {
    if (const auto same = SameFiles(options)) return Usage(*same);
    std::unique_ptr<Output> queries;
    std::unique_ptr<Output> answers;
    const std::string& name = options.output;
    const bool toStandardOutput = name == "-";
#ifndef PELMORA_HAS_PICTURE
    if (options.picture) return Failure("this build draws no pictures");
#endif
    std::unique_ptr<Output> picture;
    // Checking answers writes nothing, so no output is opened for it.
    if (!options.checkAnswersFile) {
      queries = CompressingOutput(
          toStandardOutput ? io_.openStandardOutput("workload") : io_.openOutput(name, "workload"),
          CompressionOf(name), "the workload " + QuoteName(name));
      if (!queries->status().ok()) return Failure(queries->status().message());
      if (options.answersFile) {
        const std::string& file = *options.answersFile;
        answers = CompressingOutput(io_.openOutput(file, "answers file"), CompressionOf(file),
                                    "the answers file " + QuoteName(file));
        if (!answers->status().ok()) return Failure(answers->status().message());
      }
      if (options.picture) {
        picture = io_.openOutput(options.picture->file, "picture");
        if (!picture->status().ok()) return Failure(picture->status().message());
      }
    }

    Settings dataset = options.settings;
    // Settings are validated and refused here, before the plan picks the seed.
    if (const Status valid = Validate(dataset); !valid.ok()) return Failure(valid.message());
    if (const Status refused = RunRefusal(dataset); !refused.ok()) {
      return Failure(refused.message());
    }
    const RunPlan plan =
        PlanRun(dataset, SeedChoice{options.randomSeed, 0}, io_.seedSource);
    // The planned seed, random or given, is what the workload is made from and what the summary
    // line reports.
    dataset.seed = plan.seed;
    QuerySettings settings = options.queries;
    if (options.randomQuerySeed) {
      // A query seed in 1..65535: the remainder is 0..65534, plus one; a source value of 65535
      // gives 1.
      settings.querySeed =
          1 + static_cast<int32_t>(static_cast<uint32_t>(io_.seedSource()) % 65535u);
    }
    const StatusOr<Workload> workload = MakeWorkload(dataset, settings, Workers());
    if (!workload.ok()) {
      // Settings that make no workload are bad usage; any other error is a failure.
      if (workload.status().code() == StatusCode::kInvalidSetting) {
        return Usage(workload.status().message());
      }
      return Failure(workload.status().message());
    }

    if (options.checkAnswersFile) {
      const std::string& file = *options.checkAnswersFile;
      const std::unique_ptr<Input> input = io_.openInput(file);
      const Status verdict = CheckAnswers(*workload, *input);
      if (verdict.code() == StatusCode::kIoError) return Failure(verdict.message());
      if (!options.quiet || !verdict.ok()) {
        io_.out += EscapeText(file) + ": " +
                   (verdict.ok() ? "all " + std::to_string(workload->Queries()) + " answers agree"
                                 : verdict.message()) +
                   "\n";
      }
      return verdict.ok() ? kExitCompleted : kExitFailed;
    }

    Status written = options.format == BoxFormat::kCsv
                         ? WriteWorkloadCsv(*workload, *queries)
                         : WriteWorkloadFile(*workload, name, *queries);
    // The queries output is completed before the answers are written, so a failure there stops the
    // run before the answers are computed.
    if (written.ok()) written = queries->Complete();
    if (written.ok() && answers) written = WriteWorkloadAnswers(*workload, *answers, Workers());
    if (written.ok() && answers) written = answers->Complete();
    if (!written.ok()) return Failure(written.message());
#ifdef PELMORA_HAS_PICTURE
    if (picture) {
      // The picture of the dataset's run, with the queries drawn over it.
      const CompletedRun run{workload->plan, workload->afterBoxes, QueryBoxes(*workload)};
      if (const Status drawn = Draw(options, run, *picture); !drawn.ok()) {
        return Failure(drawn.message());
      }
    }
#endif
    // Everything is complete: now the outputs replace their files.
    if (const Status committed = queries->Commit(); !committed.ok()) {
      return Failure(committed.message());
    }
    for (Output* output : {answers.get(), picture.get()}) {
      if (output == nullptr) continue;
      if (const Status committed = output->Commit(); !committed.ok()) {
        return Failure(committed.message());
      }
    }

    if (!options.quiet) {
      // Messages go to standard error when the workload goes to standard output.
      std::string& info = toStandardOutput ? io_.err : io_.out;
      std::string line = EscapeText(name) + ": " +
                         std::to_string(workload->range.queries.size()) + " range queries, " +
                         std::to_string(workload->knn.size()) + " kNN queries over " +
                         std::to_string(dataset.boxes) + " boxes";
      const std::string seedText = std::to_string(plan.seed);
      line += plan.randomSeed
                  ? ", random seed " + seedText + " (repeat with --seed " + seedText + ")"
                  : ", seed " + seedText;
      const std::string querySeed = std::to_string(settings.querySeed);
      line += options.randomQuerySeed ? ", random query seed " + querySeed +
                                            " (repeat with --query-seed " + querySeed + ")"
                                      : ", query seed " + querySeed;
      // The count of centres drawn again appears only when there were some.
      if (workload->range.redrawn > 0) {
        line += ", " + std::to_string(workload->range.redrawn) + " centres drawn again";
      }
      info += line + "\n";
    }
    return kExitCompleted;
  }

#ifdef PELMORA_HAS_PICTURE
  // The picture of run into picture, with its progress line.
  Status Draw(const CliOptions& options, const CompletedRun& run, Output& picture) {
    ProgressLine progress = ProgressOnTerminal(options.quiet);
    const Status drawn = DrawPicture(
        *options.picture, run, picture, io_.pngModule,
        [&progress](int64_t done, int64_t total) { progress.Report(done, total); });
    // The progress line is cleared whether or not the drawing succeeded, before any message is
    // added.
    progress.Clear();
    return drawn;
  }
#endif

  // The progress line of a long run or picture, on standard error when it is a terminal.
  static ProgressLine ProgressOnTerminal(bool quiet) {
    // Shown only when not quiet and standard error is a terminal; the result of write is ignored.
    return ProgressLine(!quiet && isatty(STDERR_FILENO) == 1, [](const std::string& text) {
      (void)!write(STDERR_FILENO, text.data(), text.size());
    });
  }

  // Bad usage when two of the files the command writes or reads are one.
  std::optional<std::string> SameFiles(const CliOptions& options) {
    const std::string& dataset = options.output;
    // The name "-" means standard output, which is never compared with a file.
    const bool toFile = dataset != "-";
    if (options.picture && toFile && SameFile(dataset, options.picture->file)) {
      return "-o and --picture name the same file " + QuoteName(options.picture->file);
    }
    const std::pair<const char*, const std::optional<std::string>*> others[] = {
        {"--answers", &options.answersFile}, {"--check-answers", &options.checkAnswersFile}};
    for (const auto& [option, file] : others) {
      if (!*file) continue;
      // -o is compared with these only when given on the command line, not when left at its
      // default.
      if (toFile && options.outputGiven && SameFile(dataset, **file)) {
        return std::string("-o and ") + option + " name the same file " + QuoteName(**file);
      }
      if (options.fromFile && SameFile(**file, *options.fromFile)) {
        return std::string(option) + " names the --from file " + QuoteName(*options.fromFile) +
               " itself";
      }
    }
    if (options.fromFile) {
      // Checked last among the --from clashes, after the answers files.
      if (toFile && SameFile(dataset, *options.fromFile)) {
        return "-o names the --from file " + QuoteName(*options.fromFile) +
               " itself; name another output, so that it is not replaced";
      }
      if (options.picture && SameFile(options.picture->file, *options.fromFile)) {
        return "--picture names the --from file " + QuoteName(*options.fromFile) + " itself";
      }
    }
    return std::nullopt;
  }

  int Generate(const CliOptions& options) {
    if (const auto same = SameFiles(options)) return Usage(*same);
#ifndef PELMORA_HAS_PICTURE
    if (options.picture) return Failure("this build draws no pictures");
#endif
    // Every output first: a name that cannot be written fails before any work is done.
    const std::string& name = options.output;
    const bool toStandardOutput = name == "-";
    // Opened before any box is drawn, so an unwritable name fails at once.
    const std::unique_ptr<Output> dataset = CompressingOutput(
        toStandardOutput ? io_.openStandardOutput("dataset") : io_.openOutput(name, "dataset file"),
        CompressionOf(name), "the dataset file " + QuoteName(name));
    if (!dataset->status().ok()) return Failure(dataset->status().message());
    std::unique_ptr<Output> picture;
    if (options.picture) {
      picture = io_.openOutput(options.picture->file, "picture");
      if (!picture->status().ok()) return Failure(picture->status().message());
    }

    RunServices services;
    // The seed source also serves as the run's clock.
    services.clockSeconds = io_.seedSource;
    // Whatever name the run asks for, it gets a HeldOutput over this dataset output, so its own
    // commit only completes it.
    services.openDataset = [&dataset](const std::string&) {
      return std::make_unique<HeldOutput>(*dataset);
    };
    // A second core formats and writes while the first draws.
    const int workers = std::thread::hardware_concurrency() > 1 ? 2 : 1;
    ProgressLine progress = ProgressOnTerminal(options.quiet);
    RunRequest request;
    request.seed.random = options.randomSeed;
    request.outputName = name;
    request.format = options.format;
    request.progress = [&progress](int64_t done, int64_t total) { progress.Report(done, total); };
    request.workers = workers;
    const StatusOr<StreamedRun> streamed = RunIntoOutput(options.settings, request, services);
    // Cleared before any failure message, so the message does not share a line with progress text.
    progress.Clear();
    if (!streamed.ok()) return Failure(streamed.status().message());
    const int32_t seed = streamed->plan.seed;
#ifdef PELMORA_HAS_PICTURE
    if (picture) {
      // The picture is drawn from the boxes of the same run, made again with its seed.
      const CompletedRun run{streamed->plan, streamed->randomSource};
      if (const Status drawn = Draw(options, run, *picture); !drawn.ok()) {
        return Failure(drawn.message());
      }
    }
#endif

    // Everything is complete: now the outputs replace their files.
    if (const Status committed = dataset->Commit(); !committed.ok()) {
      return Failure(committed.message());
    }
    if (picture) {
      if (const Status committed = picture->Commit(); !committed.ok()) {
        return Failure(committed.message());
      }
    }

    if (!options.quiet) {
      // Messages go where the dataset does not.
      std::string& info = toStandardOutput ? io_.err : io_.out;
      const std::string shown = EscapeText(name);
      const std::string boxes = std::to_string(streamed->boxes);
      const std::string seedText = std::to_string(seed);
      // A random seed is reported with the option that repeats the run.
      if (streamed->plan.randomSeed) {
        info += shown + ": " + boxes + " boxes, random seed " + seedText +
                " (repeat with --seed " + seedText + ")\n";
      } else {
        info += shown + ": " + boxes + " boxes, seed " + seedText + "\n";
      }
    }
    return kExitCompleted;
  }

  std::span<const std::string_view> args_;
  CommandIo& io_;
};

}  // namespace

int32_t CommandIo::UnpredictableSeedSource() {
  uint32_t bits = 0;
  // Four bytes from the kernel without waiting; a short read or an error falls back to the clock.
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // No kernel randomness: the clock's nanoseconds and the process number still differ from
    // one run to the next.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The low 32 bits of the steady clock's nanoseconds, combined by exclusive or with the process
    // number times a constant.
    bits =
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) ^
        (static_cast<uint32_t>(getpid()) * 2654435761u);
  }
  // The unsigned bits are reinterpreted, so the seed may be negative.
  return static_cast<int32_t>(bits);
}

// Builds a command over the arguments and the I/O and returns its exit code.
int RunCommand(std::span<const std::string_view> args, CommandIo& io) {
  return Command(args, io).Run();
}

}  // namespace pelmora

// The Python module `pelmora`: the library's generation, query workloads, header reading and
// verification, with the boxes, queries and answers in NumPy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings/setting_table.h"
#include "settings/setting_values.h"
#include "pelmora/dataset.h"
#include "pelmora/generate.h"
#include "pelmora/queries.h"
#include "pelmora/settings.h"
#include "pelmora/version.h"

namespace py = pybind11;

namespace pelmora {
namespace {

// One keyword of generate() and one key of the dict read_settings() returns: the option's name
// with underscores for dashes. A value of the wrong kind raises TypeError; a value out of the
// option's limits ValueError with pelmora-gen's message (some are left to Validate).
struct Keyword {
  std::string name;
  // Sets the field from a value given to the function named function ("pelmora.generate()").
  std::function<void(Settings&, py::handle, const std::string& function)> set;
  std::function<py::object(const Settings&)> get;
};

[[noreturn]] void WrongType(const std::string& function, const std::string& name,
                            const char* expected, py::handle value) {
  throw py::type_error(function + ": " + name + " must be " + expected + ", not " +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

// A whole number (also a NumPy integer) that fits an int32_t; else pelmora-gen's message with
// the value as Python prints it.
int32_t ToInt32(const std::string& function, const std::string& name, const std::string& option,
                py::handle value, const std::string& shown) {
  // True and False are whole numbers to Python, but never a count or a size.
  if (PyFloat_Check(value.ptr()) || PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    WrongType(function, name, "a whole number", value);
  }
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow != 0 || number < INT32_MIN || number > INT32_MAX) {
    throw py::value_error(ExpectedMessage(option, shown));
  }
  return static_cast<int32_t>(number);
}

std::string OptionName(std::string name) {
  for (char& c : name) c = c == '_' ? '-' : c;
  return name;
}

Keyword Integer(std::string name, int32_t Settings::*field) {
  const std::string option = OptionName(name);
  return {name,
          [=](Settings& s, py::handle v, const std::string& function) {
            s.*field = ToInt32(function, name, option, v, std::string(py::str(v)));
          },
          [=](const Settings& s) { return py::int_(s.*field); }};
}

// One to three whole numbers x, y, z (a tuple, list or array); axes not given keep their values.
// Each must lie in 1..kMaxWorldSize, as pelmora-gen checks the numbers as typed.
Keyword Triple(std::string name, std::array<int32_t, 3> Settings::*field) {
  const std::string option = OptionName(name);
  return {name,
          [=](Settings& s, py::handle v, const std::string& function) {
            // Bytes are a sequence of whole numbers to Python, but never a world's sizes.
            if (py::isinstance<py::str>(v) || py::isinstance<py::bytes>(v) ||
                PyByteArray_Check(v.ptr()) || !py::isinstance<py::sequence>(v)) {
              WrongType(function, name, "a sequence of one to three whole numbers", v);
            }
            const auto items = py::reinterpret_borrow<py::sequence>(v);
            // The length is known before any item is looked at: a sequence of a trillion numbers
            // (range(10**12)) is refused at once, showing only its first items.
            const size_t count = items.size();
            constexpr size_t kShownItems = 8;
            std::string shown;
            for (size_t i = 0; i < count && i < kShownItems; ++i) {
              if (i > 0) shown += ',';
              shown += std::string(py::str(items[i]));
            }
            if (count > kShownItems) shown += ",...";
            if (count < 1 || count > 3) {
              throw py::value_error(ExpectedMessage(option, shown));
            }
            std::array<int32_t, 3> values = s.*field;
            for (size_t i = 0; i < items.size(); ++i) {
              values[i] = ToInt32(function, name, option, items[i], shown);
              if (values[i] < 1 || values[i] > kMaxWorldSize) {
                throw py::value_error(ExpectedMessage(option, shown));
              }
            }
            s.*field = values;
          },
          [=](const Settings& s) {
            const auto& values = s.*field;
            return py::object(py::make_tuple(values[0], values[1], values[2]));
          }};
}

Keyword Flag(std::string name, bool Settings::*field) {
  return {name,
          [=](Settings& s, py::handle v, const std::string& function) {
            const std::string type = py::str(py::type::handle_of(v).attr("__name__"));
            if (!PyBool_Check(v.ptr()) && type != "bool_" && type != "bool") {
              WrongType(function, name, "True or False", v);
            }
            s.*field = v.cast<bool>();
          },
          [=](const Settings& s) { return py::bool_(s.*field); }};
}

Keyword Real(std::string name, double Settings::*field) {
  return {
      name,
      [=](Settings& s, py::handle v, const std::string& function) {
        // A number is a float, a whole number or a scalar that converts to one; True and False,
        // texts and arrays (which may convert when they hold one element) are not.
        if (py::isinstance<py::str>(v) || py::isinstance<py::bytes>(v) || PyBool_Check(v.ptr()) ||
            py::hasattr(v, "__len__") ||
            (!PyFloat_Check(v.ptr()) && !PyIndex_Check(v.ptr()) && !py::hasattr(v, "__float__"))) {
          WrongType(function, name, "a number", v);
        }
        s.*field = py::float_(py::reinterpret_borrow<py::object>(v));
      },
      [=](const Settings& s) { return py::float_(s.*field); }};
}

Keyword DistributionKeyword() {
  return {"distribution",
          [](Settings& s, py::handle v, const std::string& function) {
            if (!py::isinstance<py::str>(v)) WrongType(function, "distribution", "a str", v);
            const std::string name = v.cast<std::string>();
            const auto distribution = ParseDistribution(name);
            if (!distribution) throw py::value_error(ExpectedMessage("distribution", name));
            s.distribution = *distribution;
          },
          [](const Settings& s) { return py::object(py::str(DistributionName(s.distribution))); }};
}

// Every setting, in the order of generate()'s parameters: the window's settings with their
// conversions here, then the family parameters of the settings table, each a keyword of
// generate() and a key of read_settings()'s dict.
std::vector<Keyword> MakeKeywords() {
  std::vector<Keyword> keywords = {
      Integer("dimension", &Settings::dimension),
      Triple("world", &Settings::world),
      Integer("boxes", &Settings::boxes),
      Triple("high", &Settings::high),
      Flag("variable", &Settings::variable),
      Flag("allow_zero_size", &Settings::allowZeroSize),
      DistributionKeyword(),
      Real("mean", &Settings::mean),
      Real("sigma", &Settings::sigma),
      Integer("exponent", &Settings::exponent),
      Integer("seed", &Settings::seed),
  };
  // The family parameters, as the settings table lists them.
  for (const SettingDescriptor& setting : SettingTable()) {
    if (setting.familyReal != nullptr) keywords.push_back(Real(KeywordOf(setting), setting.real));
    if (setting.familyWhole != nullptr) {
      keywords.push_back(Integer(KeywordOf(setting), setting.whole));
    }
  }
  return keywords;
}

const std::vector<Keyword>& Keywords() {
  static const std::vector<Keyword> keywords = MakeKeywords();
  return keywords;
}

// A keyword that only some functions take besides the dataset's (queries()'s workload).
struct ExtraKeyword {
  std::string name;
  std::function<void(py::handle)> set;
};

// The settings of a call's arguments, as Python binds them to its parameters: the dataset's
// keywords (positional too), then extra, keyword only. function names the call in messages,
// "pelmora.generate()".
Settings SettingsOf(const std::string& function, const py::args& args, const py::kwargs& kwargs,
                    const std::vector<ExtraKeyword>& extra = {}) {
  const std::vector<Keyword>& keywords = Keywords();
  if (args.size() > keywords.size()) {
    throw py::type_error(function + " takes at most " + std::to_string(keywords.size()) +
                         " positional arguments (" + std::to_string(args.size()) + " given)");
  }
  Settings settings;
  std::vector<bool> given(keywords.size(), false);
  for (size_t i = 0; i < args.size(); ++i) {
    keywords[i].set(settings, args[i], function);
    given[i] = true;
  }
  for (const auto& [key, value] : kwargs) {
    const std::string name = py::str(key);
    size_t i = 0;
    while (i < keywords.size() && keywords[i].name != name) ++i;
    if (i == keywords.size()) {
      size_t e = 0;
      while (e < extra.size() && extra[e].name != name) ++e;
      if (e == extra.size()) {
        throw py::type_error(function + " got an unexpected keyword argument '" + name + "'");
      }
      extra[e].set(value);  // a keyword appears once in kwargs
      continue;
    }
    if (given[i]) {
      throw py::type_error(function + " got multiple values for argument '" + name + "'");
    }
    keywords[i].set(settings, value, function);
    given[i] = true;
  }
  return settings;
}

// The boxes of a run come back to Python this often, so that Ctrl+C stops a long one.
constexpr int64_t kBoxesBetweenSignalChecks = int64_t{1} << 20;

py::array_t<int32_t> PyGenerate(const py::args& args, const py::kwargs& kwargs) {
  const Settings settings = SettingsOf("pelmora.generate()", args, kwargs);
  if (Status valid = Validate(settings); !valid.ok()) throw py::value_error(valid.message());

  const auto columns = static_cast<size_t>(2 * settings.dimension);
  const auto rows = static_cast<size_t>(settings.boxes);
  // NumPy allocates the array, so it owns its memory and large arrays get NumPy's huge pages.
  py::array_t<int32_t> array({rows, columns});
  int32_t* next = array.mutable_data();
  const size_t used = static_cast<size_t>(settings.dimension);
  int64_t sinceCheck = 0;
  bool interrupted = false;
  Status status;
  {
    py::gil_scoped_release released;
    status = GenerateBlocks(settings, [&](int64_t, std::span<const Box> boxes) {
      for (const Box& box : boxes) {
        for (size_t axis = 0; axis < used; ++axis) next[axis] = box.low[axis];
        for (size_t axis = 0; axis < used; ++axis) next[used + axis] = box.high[axis];
        next += columns;
      }
      sinceCheck += static_cast<int64_t>(boxes.size());
      if (sinceCheck >= kBoxesBetweenSignalChecks) {
        sinceCheck = 0;
        py::gil_scoped_acquire held;
        interrupted = PyErr_CheckSignals() != 0;
      }
      return !interrupted;
    });
  }
  if (interrupted) throw py::error_already_set();
  if (!status.ok()) throw py::value_error(status.message());

  return array;
}

// A path as str, bytes or os.PathLike, in the bytes the system takes (os.fsencode: a name that
// is not valid UTF-8 comes back as it was listed). A NUL byte is refused as Python's open() does.
std::string PathOf(py::handle path) {
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
  std::string name = encoded;
  if (name.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
  return name;
}

py::dict PyReadSettings(py::handle path) {
  const std::string name = PathOf(path);
  Settings settings;
  Status status;
  {
    py::gil_scoped_release released;
    status = ReadSettings(name, &settings);
  }
  if (!status.ok()) throw py::value_error(status.message());
  py::dict dict;
  for (const Keyword& keyword : Keywords()) dict[keyword.name.c_str()] = keyword.get(settings);
  return dict;
}

py::tuple PyVerify(py::handle path) {
  const std::string name = PathOf(path);
  FileVerification verification;
  {
    py::gil_scoped_release released;
    verification = VerifyFile(name);
  }
  return py::make_tuple(verification.identical, verification.message);
}

// A docstring that opens with "name($module, /, ...)" and a line "--" gives the function its
// signature for inspect.signature(), help() and editors; __doc__ is what follows.
// "generate($module, /, dimension=3, world=(700, 700, 50), ...)" from the keywords and defaults.
std::string GenerateSignature() {
  const Settings defaults;
  std::string signature = "generate($module, /";
  for (const Keyword& keyword : Keywords()) {
    signature += ", " + keyword.name + "=" + std::string(py::repr(keyword.get(defaults)));
  }
  return signature + ")\n--\n\n";
}

// A line of generate()'s docstring for each family parameter: its keyword with the name its
// help gives the value, and its help, as pelmora-gen's --help gives it.
std::string FamilyDocLines() {
  std::string lines;
  for (const SettingDescriptor& setting : SettingTable()) {
    if (!IsFamilyParameter(setting)) continue;
    std::string keyword = KeywordOf(setting) + " " + std::string(setting.valueName);
    keyword.resize(std::max<size_t>(17, keyword.size() + 2), ' ');
    lines += "  " + keyword + std::string(setting.help) + "\n";
  }
  return lines;
}

constexpr const char* kGenerateDoc =
    R"(Generate the boxes of a dataset in memory: the same boxes, in the same order, as
`pelmora-gen --format csv` makes with the same settings.

Returns a NumPy int32 array of shape (boxes, 2 * dimension) whose columns are
x1, y1, z1, x2, y2, z2 as far as the dimension goes (low corner, then high corner).
The keywords are pelmora-gen's options, with underscores for dashes, and have its
defaults and limits:
  dimension        1, 2 or 3
  world            world size per axis, one to three numbers, each 1..100000
  boxes            number of boxes
  high             high ranges of the box size per axis, each below the world size
  variable         each extent drawn from 1 to its high range, instead of fixed
  allow_zero_size  do not require non-zero boxes
  distribution     "uniform", "gauss" or "skewed", or a family: "diagonal", "bit",
                   "sierpinski" (2 or 3 dimensions), "clustered" or "parcel"
  mean, sigma      the Gauss law's parameters, at most two decimals
  exponent         1 (Zipf) or 2, for the skewed law
  seed             1..65535; the same settings and seed give the same boxes
)";

// After the lines of the family parameters.
constexpr const char* kGenerateDocEnd =
    R"(  (parcel cuts the world into exactly `boxes` boxes, and `high` does not apply to it)
Settings that pelmora-gen refuses raise ValueError with its message; so does a run
that cannot place its boxes. The interpreter lock is released while the boxes are
made, and the array owns its memory.)";

constexpr const char* kReadSettingsDoc = R"(read_settings($module, /, path)
--

The settings recorded in the header of the dataset file at path (a str, bytes or
path object, as for open()), as a dict that generate(**settings) accepts: generate()
then makes the file's boxes. A path ending in .gz or .zst is read decompressed
(gzip, Zstandard), as pelmora-gen --from reads it. Raises ValueError naming the file,
and the header line or setting, when they cannot be read or used.)";

constexpr const char* kVerifyDoc = R"(verify($module, /, path)
--

Regenerate the dataset that the header of the file at path (a str, bytes or path
object) describes and compare it with the file, byte for byte; a path ending in .gz
or .zst is compared decompressed (gzip, Zstandard). Returns a tuple
(identical, message), where message is what `pelmora-gen --verify path` says:
"path: identical", the first line that differs, that the file is truncated, or why
it cannot be read (a damaged compressed stream among them). Writes nothing.)";

constexpr const char* kQueries = "pelmora.queries()";

// A number as a double, as the dataset's real keywords take it.
double ToReal(const std::string& name, py::handle v) {
  if (py::isinstance<py::str>(v) || py::isinstance<py::bytes>(v) ||
      (!PyFloat_Check(v.ptr()) && !PyIndex_Check(v.ptr()) && !py::hasattr(v, "__float__"))) {
    WrongType(kQueries, name, "a number", v);
  }
  return py::float_(py::reinterpret_borrow<py::object>(v));
}

// One value or a sequence of them (a list, tuple or array), each converted by one.
template <typename T, typename One>
std::vector<T> OneOrMore(py::handle v, const One& one) {
  std::vector<T> values;
  if (py::isinstance<py::str>(v) || py::isinstance<py::bytes>(v) ||
      !py::isinstance<py::sequence>(v)) {
    values.push_back(one(v));
    return values;
  }
  for (const py::handle item : py::reinterpret_borrow<py::sequence>(v)) {
    values.push_back(one(item));
  }
  return values;
}

// queries()'s own keywords, in the order of its signature, each setting a field of query (or
// answers, whether the answers are wanted).
std::vector<ExtraKeyword> QueryKeywords(QuerySettings& query, bool& answers) {
  auto whole = [](const char* name, const char* option) {
    return [=](py::handle v) { return ToInt32(kQueries, name, option, v, py::str(v)); };
  };
  return {
      {"range_queries", [&, f = whole("range_queries", "range-queries")](
                            py::handle v) { query.rangeQueries = f(v); }},
      {"selectivity",
       [&](py::handle v) {
         query.selectivities =
             OneOrMore<double>(v, [](py::handle x) { return ToReal("selectivity", x); });
       }},
      {"tolerance", [&](py::handle v) { query.tolerance = ToReal("tolerance", v); }},
      {"query_area",
       [&](py::handle v) {
         query.areas =
             OneOrMore<double>(v, [](py::handle x) { return ToReal("query_area", x); });
       }},
      {"query_aspect", [&](py::handle v) { query.aspect = ToReal("query_aspect", v); }},
      {"query_centres",
       [&](py::handle v) {
         if (!py::isinstance<py::str>(v)) WrongType(kQueries, "query_centres", "a str", v);
         const std::string name = v.cast<std::string>();
         if (name != "data" && name != "uniform") {
           throw py::value_error("--query-centres: expected data or uniform, got '" + name + "'");
         }
         query.centres = name == "data" ? QueryCentres::kData : QueryCentres::kUniform;
       }},
      {"knn_queries", [&, f = whole("knn_queries", "knn-queries")](
                          py::handle v) { query.knnQueries = f(v); }},
      {"k", [&, f = whole("k", "k")](py::handle v) { query.k = OneOrMore<int32_t>(v, f); }},
      {"query_seed",
       [&, f = whole("query_seed", "query-seed")](py::handle v) { query.querySeed = f(v); }},
      {"answers",
       [&](py::handle v) {
         if (!PyBool_Check(v.ptr())) WrongType(kQueries, "answers", "True or False", v);
         answers = v.cast<bool>();
       }},
  };
}

// The answers as they come, flat: the numbers of every query one after another, and where each
// query's numbers lie (offsets[q] .. offsets[q + 1]).
struct FlatAnswers {
  std::vector<int32_t> numbers;
  std::vector<int64_t> distances;  // kNN only, beside numbers
  std::vector<int64_t> offsets = {0};
};

// Answers come back to Python this often, so that Ctrl+C stops a long workload.
constexpr int64_t kQueriesBetweenSignalChecks = 1024;

template <typename T>
py::array_t<T> ArrayOf(const std::vector<T>& values) {
  py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

py::dict PyQueries(const py::args& args, const py::kwargs& kwargs) {
  QuerySettings query;
  bool answers = true;
  const Settings settings = SettingsOf(kQueries, args, kwargs, QueryKeywords(query, answers));

  FlatAnswers range, knn;
  bool interrupted = false;
  const auto checkSignals = [&interrupted](int64_t q) {
    if ((q + 1) % kQueriesBetweenSignalChecks != 0) return true;
    py::gil_scoped_acquire held;
    interrupted = PyErr_CheckSignals() != 0;
    return !interrupted;
  };
  RangeAnswerCallback rangeAnswers;
  KnnAnswerCallback knnAnswers;
  if (answers) {
    rangeAnswers = [&](int64_t q, std::span<const int32_t> numbers) {
      range.numbers.insert(range.numbers.end(), numbers.begin(), numbers.end());
      range.offsets.push_back(static_cast<int64_t>(range.numbers.size()));
      return checkSignals(q);
    };
    knnAnswers = [&](int64_t q, std::span<const NearBox> nearest) {
      for (const NearBox& n : nearest) {
        knn.numbers.push_back(n.number);
        knn.distances.push_back(n.distance);
      }
      knn.offsets.push_back(static_cast<int64_t>(knn.numbers.size()));
      return checkSignals(q);
    };
  }
  std::optional<StatusOr<QueryWorkload>> made;
  {
    py::gil_scoped_release released;
    made.emplace(MakeQueryWorkload(settings, query, rangeAnswers, knnAnswers));
  }
  if (interrupted) throw py::error_already_set();
  if (!made->ok()) throw py::value_error(made->status().message());
  const QueryWorkload& workload = made->value();

  const auto d = static_cast<size_t>(settings.dimension);
  const size_t m = workload.ranges.size();
  py::array_t<int32_t> boxes({m, 2 * d});
  py::array_t<double> levels(static_cast<py::ssize_t>(m));
  py::array_t<int64_t> counts(static_cast<py::ssize_t>(m));
  for (size_t i = 0; i < m; ++i) {
    const WorkloadRange& q = workload.ranges[i];
    for (size_t axis = 0; axis < d; ++axis) {
      boxes.mutable_at(i, axis) = q.box.low[axis];
      boxes.mutable_at(i, d + axis) = q.box.high[axis];
    }
    levels.mutable_at(i) = q.level;
    counts.mutable_at(i) = q.count;
  }
  const size_t p = workload.knn.size();
  py::array_t<int32_t> points({p, d});
  py::array_t<int32_t> ks(static_cast<py::ssize_t>(p));
  for (size_t i = 0; i < p; ++i) {
    for (size_t axis = 0; axis < d; ++axis) {
      points.mutable_at(i, axis) = workload.knn[i].point[axis];
    }
    ks.mutable_at(i) = workload.knn[i].k;
  }

  py::dict result;
  result["boxes"] = boxes;
  result["levels"] = levels;
  result["counts"] = counts;
  result["points"] = points;
  result["k"] = ks;
  result["redrawn"] = py::int_(workload.redrawn);
  if (answers) {
    result["range_ids"] = ArrayOf(range.numbers);
    result["range_offsets"] = ArrayOf(range.offsets);
    result["knn_ids"] = ArrayOf(knn.numbers);
    result["knn_distances"] = ArrayOf(knn.distances);
    result["knn_offsets"] = ArrayOf(knn.offsets);
  }
  return result;
}

// "queries($module, /, <generate()'s parameters>, *, range_queries=0, ...)".
std::string QueriesSignature() {
  const Settings defaults;
  const QuerySettings query;
  std::string signature = "queries($module, /";
  for (const Keyword& keyword : Keywords()) {
    signature += ", " + keyword.name + "=" + std::string(py::repr(keyword.get(defaults)));
  }
  // Lists: inspect reads a one-item tuple "(10,)" back as 10.
  auto list = [](const auto& values) {
    py::list items;
    for (const auto value : values) items.append(value);
    return std::string(py::repr(items));
  };
  signature += ", *, range_queries=" + std::to_string(query.rangeQueries) +
               ", selectivity=" + list(query.selectivities) +
               ", tolerance=" + std::string(py::repr(py::float_(query.tolerance))) +
               ", query_area=[], query_aspect=" + std::string(py::repr(py::float_(query.aspect))) +
               ", query_centres='data', knn_queries=" + std::to_string(query.knnQueries) +
               ", k=" + list(query.k) +
               ", query_seed=" + std::to_string(query.querySeed) + ", answers=True)\n--\n\n";
  return signature;
}

constexpr const char* kQueriesDoc =
    R"(Make a query workload for the dataset that generate() makes with the same dataset
keywords (regenerated in memory, checked as generate() checks it), with the exact
answers of every query, reproducibly from query_seed: the same keywords give the
same arrays.

The workload's keywords are keyword only:
  range_queries    queries per level, 0 for none
  selectivity      one or more fractions s of the box count N, each in (0, 1] with
                   s * N >= 1: each query's count c is within max(tolerance * s * N, 1)
                   of s * N; a centre whose counts jump past that is drawn again
  tolerance        0..1
  query_area       one or more fractions of the world's area (1D length, 3D volume),
                   each in (0, 1]: windows of that size with no count target, in place
                   of the selectivities
  query_aspect     x extent : y extent (: z extent), 0.001..1000
  query_centres    "data" (the centre of a random box) or "uniform" over the world
  knn_queries      kNN points per k, 0 for none
  k                one or more k, each 1..N
  query_seed       1..65535
  answers          False leaves the answers out (only the queries and counts)

Boxes are closed: a query and a box intersect when on every axis of the dimension
q.low <= b.high and b.low <= q.high. The distance from a point to a box is the
squared Euclidean distance to the closed box (0 inside), a whole number; of boxes at
the same distance the smaller number comes first. Box numbers are the dataset's, from
1 (row i of generate()'s array is box i + 1).

Returns a dict of NumPy arrays; M range queries (level by level), P kNN points (k by
k), d the dimension:
  "boxes"          (M, 2 * d) int32: x1, y1, z1, x2, y2, z2 as far as d goes, corners
                   inside the world (0..world on each axis)
  "levels"         (M,) float64: the query's selectivity, or its window's area
  "counts"         (M,) int64: the exact number of boxes that intersect it
  "points"         (P, d) int32: the kNN points
  "k"              (P,) int32: each point's k
  "redrawn"        int: centres drawn again to meet the tolerance
  "range_ids"      int32: the numbers of the boxes that intersect each query,
                   ascending, query after query
  "range_offsets"  (M + 1,) int64: query i's numbers are
                   range_ids[range_offsets[i]:range_offsets[i + 1]]
  "knn_ids"        int32: each point's k nearest boxes, nearest first
  "knn_distances"  int64: their squared distances, beside knn_ids
  "knn_offsets"    (P + 1,) int64: point i's are knn_ids[knn_offsets[i]:knn_offsets[i + 1]]
(the last five only with answers=True). Settings that pelmora-gen refuses raise
ValueError with its message, naming the option ("--k: ..."); so does a workload whose
queries cannot reach their tolerance. The interpreter lock is released while the work
is done.)";

}  // namespace
}  // namespace pelmora

PYBIND11_MODULE(pelmora, m) {
  using namespace pelmora;
  m.doc() =
      "Pelmora: reproducible synthetic spatial datasets of axis-aligned boxes.\n\n"
      "generate() makes the boxes of a dataset as a NumPy array; queries() a query\n"
      "workload with its exact answers; read_settings() and\n"
      "verify() read and check dataset files that pelmora-gen or the window wrote.";
  py::options options;
  options.disable_function_signatures();
  static const std::string generateDoc =
      GenerateSignature() + kGenerateDoc + FamilyDocLines() + kGenerateDocEnd;
  m.def("generate", &PyGenerate, generateDoc.c_str());
  static const std::string queriesDoc = QueriesSignature() + kQueriesDoc;
  m.def("queries", &PyQueries, queriesDoc.c_str());
  m.def("read_settings", &PyReadSettings, kReadSettingsDoc, py::arg("path"));
  m.def("verify", &PyVerify, kVerifyDoc, py::arg("path"));
  m.attr("__version__") = PELMORA_VERSION_STRING;
}

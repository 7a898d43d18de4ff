# Sourced by each CI stage from the root of the tree: what the stages share.
#
# ccache: objects are looked up by paths relative to the tree (CCACHE_BASEDIR), and the folder
# a compiler ran in is left out of the -g builds' lookups (CCACHE_NOHASHDIR), so clones in other
# folders share one cache. The price: the debug information of an object taken from the cache
# names the folder of the clone that compiled it first.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# ci_ctest BUILD [CTEST ARGUMENTS...]: runs BUILD's tests that the arguments select (by label:
# -L REGEX, -LE REGEX), JOBS at a time, each stopped after CI_TEST_TIMEOUT seconds (600 unless
# set; a test's own TIMEOUT property wins). A selection that finds no test fails.
ci_ctest() {
  ci_build=$1
  shift
  ctest --test-dir "$ci_build" --output-on-failure -j"$JOBS" --timeout "${CI_TEST_TIMEOUT:-600}" \
    --no-tests=error "$@"
}

# ci_cpu: sets ci_cpu to the CPU time (user and system) in whole seconds of every process this
# shell has waited for, from the second line of `times` (such as "1m2.500s 0m3.25s"). `times`
# runs in this shell itself: in a subshell it would count only the subshell's children.
ci_cpu() {
  ci_times=$(mktemp)
  times >"$ci_times"
  ci_cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] }
                          printf "%d", s }' "$ci_times")
  rm -f "$ci_times"
}

# ci_timed WHAT COMMAND...: runs COMMAND and says how long it took, on the clock and in CPU time:
# on a machine that other work shares, the CPU time is the figure that holds.
ci_timed() {
  ci_what=$1
  shift
  ci_cpu
  ci_cpu_start=$ci_cpu
  ci_start=$(date +%s)
  "$@"
  ci_cpu
  echo "$ci_what took $(($(date +%s) - ci_start)) s (CPU $((ci_cpu - ci_cpu_start)) s)"
}

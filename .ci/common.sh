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

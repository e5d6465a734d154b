# Shared by scripts/run.sh and scripts/test.sh (sourced, not run).
#
# Both build with Ninja, which starts the thousands of small data-build steps
# far more cheaply than make, and keep the release folder's options the same,
# so each reuses what the other built.

# ccache (CMake uses it when present) keeps its cache between runs. A clean
# clone lands in a folder of its own: paths are hashed relative to the clone,
# so a clone of a tree this machine has built before compiles from the cache.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi

# The options of the release folder that run.sh starts the title from. The
# benches are configured here too: test.sh builds them (a build, not a
# timing), so that they cannot rot; run.sh builds only what the title needs.
release_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMILL_BENCH=ON -DGLYPHMILL_WERROR=ON)

# The options of the fuzz build (scripts/fuzz.sh), which clang compiles.
fuzz_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMILL_SANITIZE=ON -DGLYPHMILL_FUZZ=ON -DGLYPHMILL_WERROR=OFF
  -DGLYPHMILL_BENCH=OFF -DGLYPHMILL_WINDOW=OFF)

# configure BUILD_DIR OPTION...: makes the folder's build files, unless it
# already has them with these options (Ninja re-runs CMake by itself when a
# CMakeLists.txt or a globbed folder changed).
configure() {
  local dir="$1"
  shift
  # A folder made by another generator, or with another compiler than $CXX
  # names (c++ when unset), starts over: CMake keeps the first it was given.
  if [ -f "$dir/CMakeCache.txt" ] && {
    ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt" ||
      ! grep -qxF "CMAKE_CXX_COMPILER:FILEPATH=$(command -v "${CXX:-c++}")" "$dir/CMakeCache.txt"
  }; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles" "$dir/build.ninja"
  fi
  local option name value
  for option in "$@"; do
    [[ "$option" == -D*=* ]] || continue
    option="${option#-D}"
    name="${option%%=*}"
    value="${option#*=}"
    if [ -f "$dir/build.ninja" ] && ! grep -qxF -e "$name=$value" -e "$name:BOOL=$value" -e "$name:STRING=$value" \
      -e "$name:PATH=$value" -e "$name:UNINITIALIZED=$value" "$dir/CMakeCache.txt"; then
      rm -f "$dir/build.ninja" # an option changed: configure again, keeping what was built
    fi
  done
  if [ ! -f "$dir/build.ninja" ]; then
    mkdir -p "$dir"
    cmake -S "$root" -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1 || {
      cat "$dir/configure.log"
      return 1
    }
  fi
}

# build BUILD_DIR LOG TARGET...: builds the targets (all when none), the
# output going to LOG; on failure the end of it is shown.
build() {
  local dir="$1" log="$2"
  shift 2
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  if ! cmake --build "$dir" -j"${GLYPHMILL_JOBS:-$(nproc)}" "${targets[@]}" >"$log" 2>&1; then
    grep -E 'FAILED:|error|Error' "$log" | head -40
    echo "build failed; the whole output is in $log"
    return 1
  fi
}

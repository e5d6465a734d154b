// Loading: an open grid of about 3,000 and 30,000 faces (every face reached by
// many routes, the worst case for the island flood), against a plain loop that
// only reads the same text's numbers, the least a load can cost. Prints the
// growth from one size to the other (goal: linear, about x10) and the load's
// cost relative to the reading.
//
// Loading and freeing: open grids of squares cut into triangles, about 30,000
// and 127,000 faces (the larger well past the caches). Prints the growth by
// time for information; the goal (linear: no more than the growth in faces)
// is judged by instructions plus simulated cache misses, see cycleGrowth.
//
// findPath on generated serpentine meshes of about 100, 1,000 and 10,000
// faces, from one corner to the far one (the walk winds through every
// column), against a plain breadth-first search over the same faces' neighbour
// links, which is the least a walk across the mesh can cost. Prints the
// growth from each size to the next (goal: no step worse than n log n) and
// findPath's cost relative to the search at each size.
//
// Times on a shared machine wander: the growth goals are judged by
// instructions, counted by callgrind over a few loads and walks of each size
// (the bench runs itself with "--count N").

#include "../RatioReporter.h"
#include "../Verdict.h"
#include "dslib/threed/nav/NavMesh.h"
#include "support/NavMeshFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vec = dslib::basic_uVector<int>;

struct Maze {
    std::unique_ptr<dslib::NavMesh> mesh;
    Vec start, goal;
    std::size_t faces = 0;
};

// The serpentine grid whose face count is nearest the target.
const Maze& maze(int target)
{
    static std::map<int, Maze> made;
    Maze& m = made[target];
    if (m.mesh) return m;
    int side = static_cast<int>(std::sqrt(target * 4.0 / 3.0)) | 1;
    std::string text;
    for (;; side += 2) {
        text = testsupport::gridObj(testsupport::mazeRows(side, side));
        m.mesh = std::make_unique<dslib::NavMesh>(text.data(), text.data() + text.size());
        if (static_cast<int>(m.mesh->getFaces().size()) >= target * 95 / 100) break;
    }
    m.faces = m.mesh->getFaces().size();
    m.start = Vec::fromRaw(2048, 0, 2048);
    m.goal = Vec::fromRaw((side - 1) * 4096 + 2048, 0, 2048);
    return m;
}

void FindPath(benchmark::State& state)
{
    const Maze& m = maze(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::list<dslib::NavPath*>* paths = nullptr;
        std::list<dslib::JumpPoint*>* jumps = nullptr;
        const int code = m.mesh->findPath(m.start, m.goal, X<int, 12u>::fromRaw(1024), paths, jumps);
        benchmark::DoNotOptimize(code);
        if (code != dslib::NavMesh::PATH_FOUND || paths->front()->empty()) state.SkipWithError("no route");
        for (dslib::NavPath* p : *paths)
            delete p;
        delete paths;
        delete jumps;
    }
    state.counters["faces"] = static_cast<double>(m.faces);
}

// Breadth-first over neighbour links from the start face to the goal face.
void FaceSearch(benchmark::State& state)
{
    const Maze& m = maze(static_cast<int>(state.range(0)));
    const dslib::NavMeshFace* from = m.mesh->faceContainingPoint(m.start);
    const dslib::NavMeshFace* to = m.mesh->faceContainingPoint(m.goal);
    for (auto _ : state) {
        for (dslib::NavMeshFace* f : m.mesh->getFaces())
            f->visited = 0;
        std::deque<const dslib::NavMeshFace*> queue{from};
        bool reached = false;
        while (!queue.empty() && !reached) {
            const dslib::NavMeshFace* f = queue.front();
            queue.pop_front();
            reached = f == to;
            for (const dslib::NavMeshEdge* e : f->edges)
                if (e->neighbour && !e->neighbour->visited) {
                    e->neighbour->visited = 1;
                    queue.push_back(e->neighbour);
                }
        }
        benchmark::DoNotOptimize(reached);
    }
    state.counters["faces"] = static_cast<double>(m.faces);
}

// An open grid of land faces, nearest the target count.
const std::string& openGrid(int target)
{
    static std::map<int, std::string> made;
    std::string& text = made[target];
    if (text.empty()) {
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(target))));
        text = testsupport::gridObj(
            std::vector<std::string>(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '.')));
    }
    return text;
}

// A load of the mesh text and the mesh's release, once per iteration.
void loadAndFree(benchmark::State& state, const std::string& text)
{
    std::size_t faces = 0;
    for (auto _ : state) {
        dslib::NavMesh mesh(text.data(), text.data() + text.size());
        faces = mesh.getFaces().size();
        benchmark::DoNotOptimize(faces);
    }
    state.counters["faces"] = static_cast<double>(faces);
}

void LoadMesh(benchmark::State& state)
{
    loadAndFree(state, openGrid(static_cast<int>(state.range(0))));
}

// Reads every number of the text the way the loader does, and keeps nothing.
void ReadNumbers(benchmark::State& state)
{
    const std::string& text = openGrid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const char* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!stop) stop = end;
            std::string line(p, stop);
            if (line[0] == 'v') {
                const char* q = line.c_str() + 3;
                for (int i = 0; i < 3; ++i) {
                    char* next = nullptr;
                    sum += std::strtod(q, &next);
                    q = next;
                }
            } else if (line[0] == 'f') {
                const char* q = line.c_str() + 2;
                for (char* next = nullptr;; q = next) {
                    sum += static_cast<double>(std::strtoll(q, &next, 10));
                    if (next == q) break;
                }
            }
            p = stop + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// An open grid of square cells each cut into two triangles, nearest the
// target count of faces: 127,000 triangles need only 64,009 vertices, within
// the 16-bit indices a mesh file holds.
const std::string& triangleGrid(int target)
{
    static std::map<int, std::string> made;
    std::string& text = made[target];
    if (!text.empty()) return text;
    const auto side = static_cast<std::size_t>(std::lround(std::sqrt(target / 2.0)));
    text = "# triangle grid\n";
    char line[96];
    for (std::size_t z = 0; z <= side; ++z)
        for (std::size_t x = 0; x <= side; ++x) {
            std::snprintf(line, sizeof line, "v  %zu 0 %zu\n", x, z);
            text += line;
        }
    const auto vertex = [&](std::size_t x, std::size_t z) { return z * (side + 1) + x + 1; };
    for (std::size_t z = 0; z < side; ++z)
        for (std::size_t x = 0; x < side; ++x) {
            // Both halves wound clockwise with x to the right and z upward.
            std::snprintf(line, sizeof line, "f %zu %zu %zu\nf %zu %zu %zu\n", vertex(x, z), vertex(x, z + 1),
                          vertex(x + 1, z + 1), vertex(x, z), vertex(x + 1, z + 1), vertex(x + 1, z));
            text += line;
        }
    return text;
}

// A load and the mesh's release, on triangle grids of about 30,000 and
// 127,000 faces: the size where the working set outgrows the caches.
void LoadTriangles(benchmark::State& state)
{
    loadAndFree(state, triangleGrid(static_cast<int>(state.range(0))));
}

BENCHMARK(LoadMesh)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTriangles)->Arg(30000)->Arg(127000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadNumbers)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindPath)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FaceSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The counted work of "--count": loads and walks at each size, out of line
// so that callgrind's inclusive count of each is that work alone.
template <int N>
[[gnu::noipa]] void loadMeshes(const std::string& text, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        dslib::NavMesh mesh(text.data(), text.data() + text.size());
        benchmark::DoNotOptimize(mesh.getFaces().size());
    }
}

template <int N>
[[gnu::noipa]] void loadTriangleGrids(const std::string& text, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        dslib::NavMesh mesh(text.data(), text.data() + text.size());
        benchmark::DoNotOptimize(mesh.getFaces().size());
    }
}

template <int N>
[[gnu::noipa]] bool findPaths(const Maze& m, int rounds)
{
    bool found = true;
    for (int i = 0; i < rounds; ++i) {
        std::list<dslib::NavPath*>* paths = nullptr;
        std::list<dslib::JumpPoint*>* jumps = nullptr;
        found =
            m.mesh->findPath(m.start, m.goal, X<int, 12u>::fromRaw(1024), paths, jumps) == dslib::NavMesh::PATH_FOUND &&
            found;
        for (dslib::NavPath* p : *paths)
            delete p;
        delete paths;
        delete jumps;
    }
    return found;
}

int count(int rounds)
{
    const std::string& small = openGrid(3000);
    const std::string& large = openGrid(30000);
    const Maze* mazes[] = {&maze(100), &maze(1000), &maze(10000)};
    bool found = false;
    benchsupport::counted([&] {
        loadMeshes<3000>(small, rounds);
        loadMeshes<30000>(large, rounds);
        found = findPaths<100>(*mazes[0], rounds) && findPaths<1000>(*mazes[1], rounds) &&
                findPaths<10000>(*mazes[2], rounds);
    });
    return found ? 0 : 1;
}

// The growth of a load and free from the 30,000- to the 127,000-face triangle
// grid by estimated cycles: instructions plus 10 per first-level cache miss
// and 100 per last-level miss, from one run of "--cache-count" under
// callgrind's cache simulation. A load this size is bound by memory, which
// an instruction count does not see and a time on a shared machine sees
// through the neighbours' noise; the simulated misses are as stable as the
// instructions. The caches simulated are those of the machine the goal was
// set on (32 KB first level, a 36 MB last level), named here so that the
// figure does not change with the machine it is taken on.
benchsupport::Figure cycleGrowth(const char* self)
{
    char outName[] = "/tmp/glyphmill-bench-cachesim-XXXXXX";
    const int fd = mkstemp(outName);
    if (fd < 0) return benchsupport::Figure::missing("no temporary file for callgrind");
    close(fd);
    const std::string out = outName, annotated = out + ".txt";
    std::printf("counting instructions and cache misses: %s --cache-count 1 under callgrind\n", self);
    std::fflush(stdout);
    std::string error;
    if (!benchsupport::runQuietly({"valgrind", "--tool=callgrind", "--cache-sim=yes", "--I1=32768,8,64",
                                   "--D1=32768,8,64", "--LL=37748736,18,64", "--instr-atstart=no",
                                   "--callgrind-out-file=" + out, self, "--cache-count", "1"}))
        error = "the counted run under callgrind failed (is valgrind installed?)";
    else if (!benchsupport::runQuietly({"callgrind_annotate", "--inclusive=yes", "--threshold=100", "--auto=no",
                                        "--show=Ir,I1mr,D1mr,D1mw,ILmr,DLmr,DLmw", out},
                                       annotated))
        error = "callgrind_annotate failed";
    // Lines: "count (share%)" per event, "." for none, then "file:function".
    const auto costs = [&](const std::string& name) -> std::vector<double> {
        std::ifstream in(annotated);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(":void (anonymous namespace)::" + name + "(") == std::string::npos) continue;
            std::vector<double> found;
            std::istringstream tokens(line);
            std::string t;
            while (found.size() < 7 && tokens >> t) {
                // A share may be padded, "( 8.50%)": both halves are skipped.
                if (t[0] == '(' || t.find('%') != std::string::npos) continue;
                t.erase(std::remove(t.begin(), t.end(), ','), t.end());
                found.push_back(t == "." ? 0 : std::strtod(t.c_str(), nullptr));
            }
            return found;
        }
        return {};
    };
    const std::vector<double> small = costs("loadTriangleGrids<30000>"), large = costs("loadTriangleGrids<127000>");
    std::remove(out.c_str());
    std::remove(annotated.c_str());
    if (!error.empty()) return benchsupport::Figure::missing(error);
    if (small.size() != 7 || large.size() != 7 || small[0] <= 0)
        return benchsupport::Figure::missing("callgrind did not count loadTriangleGrids");
    const auto cycles = [](const std::vector<double>& c) {
        return c[0] + 10 * (c[1] + c[2] + c[3]) + 100 * (c[4] + c[5] + c[6]);
    };
    char how[640];
    std::snprintf(how, sizeof how,
                  "estimated cycles = instructions + 10 x first-level misses + 100 x last-level misses, by "
                  "callgrind's cache simulation (32 KB L1, 36 MB LL): %.0f M -> %.0f M; instructions x%.2f, "
                  "first-level misses x%.2f, last-level misses x%.2f",
                  cycles(small) / 1e6, cycles(large) / 1e6, large[0] / small[0],
                  (large[1] + large[2] + large[3]) / std::max(1.0, small[1] + small[2] + small[3]),
                  (large[4] + large[5] + large[6]) / std::max(1.0, small[4] + small[5] + small[6]));
    return {cycles(large) / cycles(small), how};
}

// The counted work of "--cache-count": loads of the two triangle grids alone,
// for the run under callgrind's cache simulation (many times slower than
// counting instructions alone, so it does nothing else).
int countWithCaches(int rounds)
{
    const std::string& small = triangleGrid(30000);
    const std::string& large = triangleGrid(127000);
    // One load each beforehand, so the counted rounds find the allocator warm.
    loadTriangleGrids<1>(small, 1);
    loadTriangleGrids<1>(large, 1);
    benchsupport::counted([&] {
        loadTriangleGrids<30000>(small, rounds);
        loadTriangleGrids<127000>(large, rounds);
    });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--cache-count") return countWithCaches(std::max(1, std::atoi(argv[2])));
    if (const int rounds = benchsupport::countArgument(argc, argv)) return count(rounds);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    {
        const auto small = reporter.cpu.find("LoadMesh/3000"), large = reporter.cpu.find("LoadMesh/30000");
        if (small != reporter.cpu.end() && large != reporter.cpu.end())
            std::printf("loading 3,000 -> 30,000 faces: CPU time x%.2f (for information)\n",
                        large->second / small->second);
        for (const char* n : {"3000", "30000"}) {
            const auto ours = reporter.cpu.find(std::string("LoadMesh/") + n);
            const auto read = reporter.cpu.find(std::string("ReadNumbers/") + n);
            if (ours != reporter.cpu.end() && read != reporter.cpu.end())
                std::printf("loading %s faces costs %.2f times reading their numbers\n", n,
                            ours->second / read->second);
        }
    }
    const int sizes[] = {100, 1000, 10000};
    for (int i = 0; i + 1 < 3; ++i) {
        const auto a = reporter.cpu.find("FindPath/" + std::to_string(sizes[i]));
        const auto b = reporter.cpu.find("FindPath/" + std::to_string(sizes[i + 1]));
        if (a != reporter.cpu.end() && b != reporter.cpu.end())
            std::printf("findPath %zu -> %zu faces: CPU time x%.2f (for information)\n", maze(sizes[i]).faces,
                        maze(sizes[i + 1]).faces, b->second / a->second);
    }
    for (int n : sizes) {
        const auto ours = reporter.cpu.find("FindPath/" + std::to_string(n));
        const auto bfs = reporter.cpu.find("FaceSearch/" + std::to_string(n));
        if (ours != reporter.cpu.end() && bfs != reporter.cpu.end())
            std::printf("findPath on %zu faces costs %.2f times a plain search over the faces\n", maze(n).faces,
                        ours->second / bfs->second);
    }
    // The verdicts go by instructions, which do not drift with the load.
    constexpr int kRounds = 2;
    benchsupport::InstructionCounts counts(argv[0], kRounds);
    benchsupport::Verdicts verdicts;
    // Linear growth is x10; half as much again is left for the caches.
    verdicts.judge("growth of a load from 3,000 to 30,000 faces", benchsupport::Verdicts::AT_MOST, 15,
                   benchsupport::whenRan(reporter.cpu, {"LoadMesh/3000", "LoadMesh/30000"}, [&] {
                       return benchsupport::instructionGrowth(counts, "loadMeshes<3000>", "loadMeshes<30000>");
                   }));
    {
        // Linear growth is the growth in faces, x4.27; nothing is left over.
        const std::string& a = triangleGrid(30000);
        const std::string& b = triangleGrid(127000);
        const dslib::NavMesh fewer(a.data(), a.data() + a.size()), more(b.data(), b.data() + b.size());
        const double linear =
            static_cast<double>(more.getFaces().size()) / static_cast<double>(fewer.getFaces().size());
        const auto small = reporter.cpu.find("LoadTriangles/30000"), large = reporter.cpu.find("LoadTriangles/127000");
        if (small != reporter.cpu.end() && large != reporter.cpu.end())
            std::printf("load and free of 30,000 -> 127,000 triangles: CPU time x%.2f (for information)\n",
                        large->second / small->second);
        verdicts.judge("growth of a load and free from 30,000 to 127,000 faces (linear, x faces)",
                       benchsupport::Verdicts::AT_MOST, linear,
                       benchsupport::whenRan(reporter.cpu, {"LoadTriangles/30000", "LoadTriangles/127000"},
                                             [&] { return cycleGrowth(argv[0]); }));
    }
    const char* counted[] = {"findPaths<100>", "findPaths<1000>", "findPaths<10000>"};
    for (int i = 0; i + 1 < 3; ++i) {
        const double n0 = static_cast<double>(maze(sizes[i]).faces), n1 = static_cast<double>(maze(sizes[i + 1]).faces);
        const double nlogn = (n1 * std::log(n1)) / (n0 * std::log(n0));
        char goal[160];
        std::snprintf(goal, sizeof goal, "growth of findPath from %.0f to %.0f faces (n log n)", n0, n1);
        const std::vector<std::string> timed = {"FindPath/" + std::to_string(sizes[i]),
                                                "FindPath/" + std::to_string(sizes[i + 1])};
        verdicts.judge(goal, benchsupport::Verdicts::AT_MOST, nlogn, benchsupport::whenRan(reporter.cpu, timed, [&] {
                           return benchsupport::instructionGrowth(counts, counted[i], counted[i + 1]);
                       }));
    }
    benchmark::Shutdown();
    return verdicts.exitCode();
}

// The scene programs 12 (bent chair), 13 (scattered sticks), 14 (turned block) and 16
// (wave slats) on the real driver: their distance fields against a CPU reference written
// from the scene descriptions, where their objects stand in a picture, the sticks' hash,
// the slats' motion, and finite output with unit normals at production-like cameras.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/ScenePass.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using namespace test::scene;

// ---- Small vector maths for the CPU references ---------------------------------------

// The library's R: turns the pair (a, b) clockwise by `angle`.
void rotate(float& a, float& b, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float na = c * a + s * b, nb = c * b - s * a;
    a = na;
    b = nb;
}

float fBox(V3 p, V3 b) {
    const V3 d = {std::fabs(p.x) - b.x, std::fabs(p.y) - b.y, std::fabs(p.z) - b.z};
    const V3 outside = {std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
    return length(outside) + std::max(std::min(d.x, 0.0f), std::max(std::min(d.y, 0.0f), std::min(d.z, 0.0f)));
}

float fCapsule(V3 p, float r, float c) {
    if (std::fabs(p.y) < c) return std::sqrt(p.x * p.x + p.z * p.z) - r;
    return length(V3{p.x, std::fabs(p.y) - c, p.z}) - r;
}

// The integer hash, in 32-bit arithmetic that wraps around.
int32_t noise1i(int32_t n) {
    uint32_t u = static_cast<uint32_t>(n);
    u = (u << 13) ^ u;
    return static_cast<int32_t>((u * (u * u * 15731u + 789221u) + 1376312589u) & 0x7fffffffu);
}

float noise1f(float x) { return static_cast<float>(noise1i(static_cast<int32_t>(x))) / 1073741824.0f - 0.5f; }

// Value noise: a cosine-blended lattice of sine hashes.
float pn(V3 p) {
    const V3 i = {std::floor(p.x), std::floor(p.y), std::floor(p.z)};
    const float base = i.x + 57.0f * i.y + 21.0f * i.z;
    float a[4] = {base, base + 57.0f, base + 21.0f, base + 78.0f};
    const float pi = std::acos(-1.0f);
    const V3 f = {0.5f - 0.5f * std::cos((p.x - i.x) * pi), 0.5f - 0.5f * std::cos((p.y - i.y) * pi),
                  0.5f - 0.5f * std::cos((p.z - i.z) * pi)};
    for (float& v : a) {
        const float lo = std::sin(std::cos(v) * v), hi = std::sin(std::cos(1.0f + v) * (1.0f + v));
        v = lo + (hi - lo) * f.x;
    }
    const float x = a[0] + (a[2] - a[0]) * f.y, y = a[1] + (a[3] - a[1]) * f.y;
    return x + (y - x) * f.z;
}

V3 pn3(V3 p) { return {pn(p), pn(p + V3{1234, 1234, 1234}), pn(p + V3{4936, 4936, 4936})}; }

float glslMod(float x, float y) { return x - y * std::floor(x / y); }

// 25 (or start..stop) cells of width `size`; the outermost cells continue beyond.
float pModInterval1(float& p, float size, float start, float stop) {
    float c = std::floor((p + size / 2.0f) / size);
    p = glslMod(p + size / 2.0f, size) - size / 2.0f;
    if (c > stop) {
        p += size * (c - stop);
        c = stop;
    }
    if (c < start) {
        p += size * (c - start);
        c = start;
    }
    return c;
}

// ---- CPU references of the four scenes -------------------------------------------------

// What a scene reports at a point: the distance of the nearest object and its def.
struct Nearest {
    float distance = 1e7f;
    int32_t kind = 0;
    int32_t colour = 0;  // which colour input the def carries: 0 light wood, 1 dark wood, 2 tube light
    V3 pos = {0, 0, 0};
};
constexpr int32_t Light = 0, Dark = 1, TubeLight = 2;

void report(Nearest& n, float d, int32_t kind, int32_t colour, V3 pos) {
    if (d < n.distance) n = {d, kind, colour, pos};  // ties keep the earlier object
}

struct ChairBends {
    float pos1 = -0.5f, angle1 = 0.0f, radius1 = 0.3f;
    float pos2 = 0.5f, angle2 = 0.0f, radius2 = 0.3f;
};

void bend(V3& p, float height, float x, float angle) {
    p.y -= height;
    p.x -= x;
    const float e = std::fabs(angle);
    if (angle < 0) p.x = -p.x;
    const float phi = std::clamp(std::atan2(p.y, p.x), 0.0f, e);
    rotate(p.x, p.y, phi);
    if (angle < 0) p.x = -p.x;
    p.x += x;
    p.y += height;
}

Nearest chair(V3 p, const ChairBends& b) {
    Nearest n;
    p.y -= 2.0f;
    bend(p, b.pos1, b.radius1, b.angle1);
    bend(p, b.pos2, b.radius2, b.angle2);
    p.x -= 0.5f;
    p.z = std::fabs(p.z);
    float boards = std::min({fBox(p - V3{0, 0.1f, 0}, {0.03f, 0.6f, 1}), fBox(p - V3{0, -1.4f, 0}, {0.03f, 0.3f, 1}),
                             fBox(p - V3{0, 1.8f, 0}, {0.03f, 0.6f, 1})});
    p.z -= 1.0f;
    boards = std::min(boards, fBox(p, {0.03f, 2, 0.1f}));
    report(n, boards, 2, Light, {p.y, p.x, p.z + 1.0f});
    p.x = std::fabs(p.x) - 0.03f;
    report(n, fBox(p, {0.03f, 3, 0.1f}), 2, Dark, {p.z, p.y, p.x});
    return n;
}

// Long axis swaps of stick i: x with y when hash mod 7 > 3, then y with z when hash mod 11 > 5.
Nearest sticks(V3 p) {
    Nearest n;
    for (int32_t i = 0; i < 8; ++i) {
        V3 q = p - V3{1, 1, 1} + pn3(1.1f * V3{float(i), float(i), float(i)});
        const int32_t h = noise1i(i);
        if (h % 7 > 3) std::swap(q.x, q.y);
        if (h % 11 > 5) std::swap(q.y, q.z);
        report(n, fBox(q, {0.1f, 1.3f, 0.1f}), 2, Light, q);
    }
    return n;
}

Nearest turnedBlock(V3 p) {
    Nearest n;
    const V3 world = p;
    rotate(p.x, p.z, 4.0f);
    report(n, fBox(p, {0.7f, 1.3f, 1.0f}), 2, Light, world);
    return n;
}

Nearest slats(V3 p0, float time) {
    Nearest n;
    struct Family {
        float shift, offset;
        V3 halfSize;
        int32_t colour;
    };
    const Family families[] = {{0, 0, {0.1f, 1, 5}, Light}, {0.1f, 0.1f, {0.05f, 1, 5}, Dark},
                               {-0.1f, -0.13f, {0.08f, 1, 5}, Dark}};
    for (const Family& f : families) {
        V3 p = p0;
        p.x += f.shift;
        const float k = pModInterval1(p.x, 0.1f, 0, 24);
        const float speed = 2.0f * noise1f(1.7f * k) + 2.0f;
        p.y += 0.1f * std::sin(1234.0f * k + speed * (p.z + 2.0f * 3.14159265f * time));
        report(n, fBox(p - V3{f.offset, 0, 0}, f.halfSize), 2, f.colour, {p.x, p.z + speed * time, p.y});
    }
    V3 t = p0;
    pModInterval1(t.y, 3, 0, 4);
    t.y -= 0.3f;
    t.x -= 18.0f;
    report(n, fCapsule({t.x, t.z, t.y}, 0.5f, 6.0f), 1, TubeLight, p0);
    return n;
}

// ---- The programs on the driver ---------------------------------------------------------

// One draw into a fresh target cleared to zero.
Picture draw(GLuint program, int32_t width, int32_t height, const std::vector<Setting>& settings) {
    RenderTarget target(width, height, 2, false);
    clearTarget(target, 0.0f);
    drawInto(target, program, settings);
    return readPicture(target);
}

class SceneProgramsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::useHeadlessGl(64, 27)); }

    // The production program, built once per process.
    static GLuint program(int32_t index) {
        static std::map<int32_t, GLuint> built;
        auto found = built.find(index);
        if (found != built.end()) return found->second;
        const GLuint name = test::compileTestProgram(test::fullScreenVertexSource(), fragmentSource(index));
        built[index] = name;
        return name;
    }

    // The same program with a main that evaluates the scene at the points of a uniform
    // array, one per pixel of a row: distance and def position in the first output, the
    // def's kind, colour and first param in the second.
    static GLuint probe(int32_t index) {
        static std::map<int32_t, GLuint> built;
        auto found = built.find(index);
        if (found != built.end()) return found->second;
        std::string text = fragmentSource(index);
        const size_t main = text.find("void main()");
        if (main == std::string::npos || text.find("void main()", main + 1) != std::string::npos) {
            ADD_FAILURE() << "program " << index << " needs exactly one main";
            return built[index] = 0;
        }
        text.replace(main, 11, "void sceneProgramMain()");
        text +=
            "uniform vec3 probePoints[64];\n"
            "void main() {\n"
            "    vec3 p = probePoints[int(gl_FragCoord.x)];\n"
            "    nearestDistance = 1e7;\n"
            "    globalEvalMaterial = true;\n"
            "    nearestMaterialDef = MaterialDef(-1, vec3(0.0), vec3(0.0), 0.0, vec4(0.0));\n"
            "    sceneSDF(p);\n"
            "    MaterialDef m = nearestMaterialDef;\n"
            "    out_colorDepth = vec4(nearestDistance, m.pos);\n"
            "    out_normals = vec4(float(m.i), m.color.x, m.scale, m.params.x);\n"
            "}\n";
        return built[index] = test::compileTestProgram(test::fullScreenVertexSource(), text.c_str());
    }
};

// What the probe reported at one point.
struct Probed {
    float distance;
    V3 pos;
    int32_t kind;
    float colourX, scale, param;
};

std::vector<Probed> probeAt(GLuint probeProgram, const std::vector<V3>& points, const std::vector<Setting>& settings) {
    std::vector<Probed> result;
    for (size_t first = 0; first < points.size(); first += 64) {
        const int32_t count = int32_t(std::min<size_t>(64, points.size() - first));
        gl.glUseProgram(probeProgram);
        const GLint at = gl.glGetUniformLocation(probeProgram, "probePoints");
        std::vector<float> flat;
        for (int32_t i = 0; i < count; ++i) {
            const V3 p = points[first + i];
            flat.insert(flat.end(), {p.x, p.y, p.z});
        }
        gl.glUniform3fv(at, count, flat.data());
        const Picture row = draw(probeProgram, count, 1, settings);
        for (int32_t i = 0; i < count; ++i) {
            const test::Rgba a = row.at(i, 0), b = row.normalAt(i, 0);
            result.push_back({a.r, {a.g, a.b, a.a}, int32_t(std::lround(b.r)), b.g, b.b, b.a});
        }
    }
    return result;
}

// Deterministic points spread over a box.
std::vector<V3> pointsIn(V3 lo, V3 hi, int32_t count, uint32_t seed) {
    std::vector<V3> points;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int32_t i = 0; i < count; ++i) {
        const float a = next(), b = next(), c = next();
        points.push_back({lo.x + (hi.x - lo.x) * a, lo.y + (hi.y - lo.y) * b, lo.z + (hi.z - lo.z) * c});
    }
    return points;
}

constexpr float LightColourX = 1.8f, DarkColourX = 0.9f;  // the defaults' red components

void expectProbesMatch(const std::vector<Probed>& gpu, const std::vector<Nearest>& cpu, const std::vector<V3>& points,
                       float tolerance) {
    ASSERT_EQ(gpu.size(), cpu.size());
    for (size_t i = 0; i < gpu.size(); ++i) {
        const V3 p = points[i];
        SCOPED_TRACE("point " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
        EXPECT_NEAR(gpu[i].distance, cpu[i].distance, tolerance);
        EXPECT_EQ(gpu[i].kind, cpu[i].kind);
        const float colourX = cpu[i].colour == Light ? LightColourX : cpu[i].colour == Dark ? DarkColourX : 6000.0f;
        EXPECT_NEAR(gpu[i].colourX, colourX, 1e-3f);
        EXPECT_EQ(gpu[i].scale, 1.0f);
        EXPECT_NEAR(gpu[i].pos.x, cpu[i].pos.x, tolerance);
        EXPECT_NEAR(gpu[i].pos.y, cpu[i].pos.y, tolerance);
        EXPECT_NEAR(gpu[i].pos.z, cpu[i].pos.z, tolerance);
    }
}

TEST_F(SceneProgramsTest, FieldsAndDefsFollowTheSceneDescriptions) {
    // Random points over each scene's extent, and the field and the nearest object's def
    // at each against the CPU reference.
    struct Case {
        const char* what;
        int32_t program;
        std::vector<Setting> settings;
        std::function<Nearest(V3)> reference;
        V3 lo, hi;
    };
    const ChairBends straight;
    ChairBends bent;
    bent.angle1 = 0.7f;
    bent.angle2 = -1.1f;
    bent.radius2 = -0.2f;
    ChairBends backwards;
    backwards.pos1 = 0.2f;
    backwards.angle1 = -2.0f;
    backwards.radius1 = 0.6f;
    const std::vector<Setting> bentSettings = {{218, {0.7f}}, {221, {-1.1f}}, {222, {-0.2f}}};
    const std::vector<Setting> backwardsSettings = {{217, {0.2f}}, {218, {-2.0f}}, {219, {0.6f}}};
    const Case cases[] = {
        {"straight chair", 12, {}, [&](V3 p) { return chair(p, straight); }, {-1, -1.5f, -1.6f}, {2, 5.5f, 1.6f}},
        {"chair bent both ways", 12, bentSettings, [&](V3 p) { return chair(p, bent); }, {-3, -1.5f, -1.6f},
         {3, 5.5f, 1.6f}},
        {"chair bent back past its pivot", 12, backwardsSettings, [&](V3 p) { return chair(p, backwards); },
         {-3, -1.5f, -1.6f}, {3, 5.5f, 1.6f}},
        {"sticks", 13, {}, sticks, {-1, -1, -1}, {3, 3, 3}},
        {"turned block", 14, {}, turnedBlock, {-1.6f, -1.6f, -1.6f}, {1.6f, 1.6f, 1.6f}},
        {"slats at rest", 16, {}, [](V3 p) { return slats(p, 0.0f); }, {-0.4f, -1.3f, -5.5f}, {2.8f, 1.3f, 5.5f}},
        {"slats moving", 16, {{213, {0.37f}}}, [](V3 p) { return slats(p, 0.37f); }, {-0.4f, -1.3f, -5.5f},
         {2.8f, 1.3f, 5.5f}},
        {"tubes beyond the slats", 16, {}, [](V3 p) { return slats(p, 0.0f); }, {12, -1, -8}, {20, 14, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GLuint probeProgram = probe(c.program);
        ASSERT_NE(probeProgram, 0u);
        const std::vector<V3> points = pointsIn(c.lo, c.hi, 256, 12345u + uint32_t(c.program));
        std::vector<Nearest> expected;
        for (const V3& p : points) expected.push_back(c.reference(p));
        // The sticks' offsets are value noise at lattice sums near 1e5 (the 1234 and 4936
        // shifts times 79), where one float step is 0.008 and the sine of cos(a) * a turns
        // any rounding difference between two float evaluations into up to ~0.006.
        const float tolerance = c.program == 13 ? 1e-2f : 2e-4f;
        expectProbesMatch(probeAt(probeProgram, points, c.settings), expected, points, tolerance);
    }
}

TEST_F(SceneProgramsTest, HandPickedPointsOfTheFields) {
    // Distances worked out by hand from the object sizes.
    struct Case {
        const char* what;
        int32_t program;
        std::vector<Setting> settings;
        V3 point;
        float distance;
        int32_t kind;
        float colourX;
    };
    const Case cases[] = {
        // Straight chair: boards 0.06 thick in the plane x = 0.5, the middle one from
        // y = 1.5 to 2.7 (scene frame 2 above the world), 2 wide in z.
        {"inside the middle board", 12, {}, {0.5f, 2.1f, 0.0f}, -0.03f, 2, LightColourX},
        {"in front of the middle board", 12, {}, {0.7f, 2.1f, 0.3f}, 0.17f, 2, LightColourX},
        {"between lowest and middle board", 12, {}, {0.5f, 1.0f, 0.0f}, 0.1f, 2, LightColourX},
        // Uprights: |x - 0.5| <= 0.06, world y -1..5, z 0.9..1.1 (mirrored).
        {"beside an upright", 12, {}, {0.5f, 4.5f, -1.3f}, 0.2f, 2, DarkColourX},
        {"above an upright", 12, {}, {0.5f, 5.5f, 1.0f}, 0.5f, 2, DarkColourX},
        // Bend pivots exactly at the point (atan of (0, 0)): the field stays finite.
        {"first pivot", 12, {{218, {0.8f}}}, {0.3f, 1.5f, 0.0f}, 0.17f, 2, LightColourX},
        {"second pivot", 12, {{221, {-0.8f}}}, {0.3f, 2.5f, 0.0f}, 0.17f, 2, LightColourX},
        // Turned block: half-extents 0.7, 1.3, 1 around the origin; straight up it is 1.3 away.
        {"above the block", 14, {}, {0.0f, 2.0f, 0.0f}, 0.7f, 2, LightColourX},
        {"block centre", 14, {}, {0.0f, 0.0f, 0.0f}, -0.7f, 2, LightColourX},
        // Slats: 1 high around y = 0 plus a wave of 0.1; tubes of radius 0.5 at x = 18.
        {"tube axis", 16, {}, {18.0f, 3.3f, 0.0f}, -0.5f, 1, 6000.0f},
        {"beside a tube", 16, {}, {18.0f, 3.3f, 1.0f}, -0.5f, 1, 6000.0f},
        {"beyond a tube's end", 16, {}, {18.0f, 6.3f + 0.0f, 7.0f}, 0.5f, 1, 6000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Probed> got = probeAt(probe(c.program), {c.point}, c.settings);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(std::isfinite(got[0].distance));
        EXPECT_NEAR(got[0].distance, c.distance, 1e-4f);
        EXPECT_EQ(got[0].kind, c.kind);
        EXPECT_NEAR(got[0].colourX, c.colourX, 1e-3f);
        EXPECT_TRUE(std::isfinite(got[0].pos.x) && std::isfinite(got[0].pos.y) && std::isfinite(got[0].pos.z));
    }
}

TEST(SticksHashTest, TheHashGivesTheSticksTheirAxes) {
    // The scene's table of hash residues and long axes; the CPU hash must reproduce it for
    // the field comparisons above to mean anything.
    struct Row {
        int32_t mod7, mod11;
        char axis;
    };
    const Row table[8] = {{1, 3, 'y'}, {6, 6, 'z'}, {4, 1, 'x'}, {4, 4, 'x'},
                          {4, 5, 'x'}, {1, 0, 'y'}, {5, 10, 'z'}, {6, 9, 'z'}};
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t h = noise1i(i);
        EXPECT_EQ(h % 7, table[i].mod7) << "stick " << i;
        EXPECT_EQ(h % 11, table[i].mod11) << "stick " << i;
        // The long axis is the box's y after the swaps: follow the unit vectors through them.
        char axes[3] = {'x', 'y', 'z'};
        if (h % 7 > 3) std::swap(axes[0], axes[1]);
        if (h % 11 > 5) std::swap(axes[1], axes[2]);
        EXPECT_EQ(axes[1], table[i].axis) << "stick " << i;
    }
}

TEST_F(SceneProgramsTest, SticksLieAlongTheirHashedAxes) {
    // Along each stick's long axis the field stays inside the stick for 1.2 from its
    // centre; across it the stick ends 0.1 away.
    const GLuint probeProgram = probe(13);
    ASSERT_NE(probeProgram, 0u);
    const char axes[8] = {'y', 'z', 'x', 'x', 'x', 'y', 'z', 'z'};
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("stick " + std::to_string(i));
        const V3 centre = V3{1, 1, 1} - pn3(1.1f * V3{float(i), float(i), float(i)});
        const V3 along = axes[i] == 'x' ? V3{1, 0, 0} : axes[i] == 'y' ? V3{0, 1, 0} : V3{0, 0, 1};
        const std::vector<V3> points = {centre + 1.2f * along, centre - 1.2f * along};
        for (const Probed& p : probeAt(probeProgram, points, {})) EXPECT_LT(p.distance, 0.0f);
    }
}

// ---- Pictures ------------------------------------------------------------------------------

struct Camera {
    V3 pos, dir, up;
    float fov;
};

// A camera at `pos` looking at `target`, up as near to +y as the view allows.
Camera lookAt(V3 pos, V3 target, float fov) {
    const V3 dir = normalize(target - pos);
    const V3 right = normalize(cross(dir, {0, 1, 0}));
    return {pos, dir, cross(right, dir), fov};
}

std::vector<Setting> cameraSettings(const Camera& c) {
    return {{1, {c.pos.x, c.pos.y, c.pos.z}},
            {2, {c.dir.x, c.dir.y, c.dir.z}},
            {3, {c.up.x, c.up.y, c.up.z}},
            {4, {c.fov}}};
}

// The ray through the centre of pixel (x, y), as the framework builds it.
V3 rayThrough(const Camera& c, int32_t x, int32_t y, int32_t width, int32_t height) {
    const float aspect = float(width) / float(height);
    const float sx = ((x + 0.5f) / width - 0.5f) / 0.5f * aspect, sy = ((y + 0.5f) / height - 0.5f) / 0.5f;
    const V3 k = normalize(V3{sx, sy, -1.0f / std::tan(c.fov * 3.14159265f / 360.0f)});
    const V3 u = cross(c.dir, c.up);
    return normalize(k.x * u + k.y * c.up + (-k.z) * c.dir);
}

// Half the height of one pixel at unit distance, as the framework takes it.
float pixelRadius(const Camera& c, int32_t height) {
    return std::tan((0.5f * 3.1415f) * c.fov / 180.0f) / float(height);
}

// Distance along the ray to where the pixel's cone first touches an object (the field
// falls to the cone's radius there, which is where the framework's marcher stops and its
// error smoothing settles), or infinity. Short steps, so that fields that overstate
// their distance (the slats' waves) are not overshot.
float march(const std::function<Nearest(V3)>& field, V3 o, V3 d, float cone, float far) {
    float t = 0.0f;
    for (int32_t i = 0; i < 20000 && t < far; ++i) {
        const float r = field(o + t * d).distance;
        if (r <= cone * t) return t;
        t += std::max(0.5f * (r - cone * t) / (1.0f + cone), 1e-4f);
    }
    return INFINITY;
}

// What a pixel must show, from the CPU reference: an object, the ground or nothing, or
// either (at silhouettes, where the pixel's cone touches an object that its centre ray
// misses). An object's distance lies between where the cone first touches it and where
// the centre ray meets its surface.
enum class Expect { Object, Background, Either };
struct PixelExpectation {
    Expect what = Expect::Either;
    float coneTouch = INFINITY, surface = INFINITY, ground = INFINITY;
};

std::vector<PixelExpectation> expectations(const std::function<Nearest(V3)>& field, const Camera& c, int32_t width,
                                           int32_t height) {
    std::vector<PixelExpectation> result(width * height);
    const float cone = pixelRadius(c, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            PixelExpectation& e = result[y * width + x];
            const V3 d = rayThrough(c, x, y, width, height);
            e.ground = d.y < 0 ? c.pos.y / -d.y : INFINITY;
            const float far = std::min(e.ground, 60.0f);
            e.coneTouch = march(field, c.pos, d, cone, far);
            e.surface = march(field, c.pos, d, 0.0f, far);
            if (e.surface < e.ground) e.what = Expect::Object;
            if (e.coneTouch >= e.ground) e.what = Expect::Background;
        }
    }
    // Only pixels whose neighbours expect the same: the jitter-free ray of a pixel next to
    // an edge may still see the other side through the marcher's tolerances.
    std::vector<PixelExpectation> kept = result;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = std::clamp(x + dx, 0, width - 1), ny = std::clamp(y + dy, 0, height - 1);
                    if (result[ny * width + nx].what != result[y * width + x].what) kept[y * width + x].what = Expect::Either;
                }
            }
        }
    }
    return kept;
}

bool isCameraPixel(int32_t x, int32_t y, int32_t width, int32_t height) {
    return (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
}

bool objectAtItsDistance(const test::Rgba& p, const PixelExpectation& e) {
    return p.a >= 0.98f * e.coneTouch && p.a <= 1.02f * e.surface;
}

bool backgroundAsExpected(const test::Rgba& p, const PixelExpectation& e) {
    if (std::isfinite(e.ground)) return std::fabs(p.a - e.ground) <= 1e-3f * e.ground;
    return p.a == 1000.0f;  // a miss, at the draw distance
}

// The spot aimed straight down from (0, 10, 0) with a cone wide enough for the scene:
// the frame's x axis turned onto -y.
const std::vector<Setting> SpotDown = {{996, {-1.5707963f, 0.0f, 1.0f}}};

struct PictureCase {
    const char* what;
    int32_t program;
    Camera camera;
    std::vector<Setting> settings;
    std::function<Nearest(V3)> reference;
};

std::vector<PictureCase> pictureCases() {
    ChairBends bent;
    bent.angle1 = 0.6f;
    bent.angle2 = 0.9f;
    auto with = [](std::vector<Setting> a, const std::vector<Setting>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    return {
        {"chair from the side", 12, lookAt({7, 3, 3}, {0.5f, 2, 0}, 60), SpotDown,
         [](V3 p) { return chair(p, ChairBends{}); }},
        {"bent chair, three-quarter view", 12, lookAt({6, 3, 5}, {0.8f, 2.2f, 0}, 60),
         with(SpotDown, {{218, {0.6f}}, {221, {0.9f}}}), [bent](V3 p) { return chair(p, bent); }},
        {"sticks", 13, lookAt({3.5f, 3, 4.5f}, {1, 1, 1}, 50), SpotDown, sticks},
        {"turned block", 14, lookAt({4, 2.5f, 4}, {0, 0.6f, 0}, 50), SpotDown, turnedBlock},
        {"slats from above", 16, lookAt({1.2f, 4, 8}, {1.2f, 0, 0}, 60), {},
         [](V3 p) { return slats(p, 0.0f); }},
    };
}

// Small enough for the driver, large enough that a pixel's cone is narrower than the
// chair's boards are thick at the cameras' distances.
constexpr int32_t PictureWidth = 96, PictureHeight = 40;

TEST_F(SceneProgramsTest, ObjectsStandWhereTheyAreInWoodColours) {
    constexpr int32_t Width = PictureWidth, Height = PictureHeight;
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(c.what);
        std::vector<Setting> settings = cameraSettings(c.camera);
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        const Picture picture = draw(program(c.program), Width, Height, settings);
        const std::vector<PixelExpectation> expected = expectations(c.reference, c.camera, Width, Height);

        int32_t objectPixels = 0, backgroundPixels = 0;
        float red = 0, green = 0, blue = 0;
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) {
                const PixelExpectation& e = expected[y * Width + x];
                if (isCameraPixel(x, y, Width, Height) || e.what == Expect::Either) continue;
                const test::Rgba p = picture.at(x, y);
                SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
                if (e.what == Expect::Object) {
                    ++objectPixels;
                    EXPECT_TRUE(objectAtItsDistance(p, e))
                        << "distance " << p.a << ", expected " << e.coneTouch << " .. " << e.surface;
                    EXPECT_GE(p.r, p.b) << "warm";
                    EXPECT_GE(p.r, p.g) << "warm";
                    red += p.r;
                    green += p.g;
                    blue += p.b;
                } else {
                    ++backgroundPixels;
                    EXPECT_TRUE(backgroundAsExpected(p, e)) << "distance " << p.a << ", ground at " << e.ground;
                }
            }
        }
        EXPECT_GT(objectPixels, 15) << "the object fills part of the picture";
        EXPECT_GT(backgroundPixels, Width * Height / 4);
        EXPECT_GT(red, green) << "wood: red above green above blue on average";
        EXPECT_GT(green, blue);
        EXPECT_GT(blue, 0.0f) << "lit";
    }
}

TEST_F(SceneProgramsTest, SlatsMoveWithTheirTimeAndStandStillWithout) {
    constexpr int32_t Width = PictureWidth, Height = PictureHeight;
    const Camera camera = lookAt({1.2f, 3, 2}, {1.2f, 0, -1}, 60);  // down onto the waves
    std::vector<Setting> settings = cameraSettings(camera);
    const Picture first = draw(program(16), Width, Height, settings);
    const Picture again = draw(program(16), Width, Height, settings);
    EXPECT_EQ(first.colour, again.colour) << "nothing moves while holz_time stands";
    EXPECT_EQ(first.normals, again.normals);

    settings.push_back({213, {0.3f}});
    const Picture later = draw(program(16), Width, Height, settings);
    EXPECT_NE(first.colour, later.colour);

    // The slats of each picture stand where the waves of its time put them, and those of
    // the first picture not where the later waves are.
    const std::vector<PixelExpectation> atRest = expectations([](V3 p) { return slats(p, 0.0f); }, camera, Width, Height);
    const std::vector<PixelExpectation> moved = expectations([](V3 p) { return slats(p, 0.3f); }, camera, Width, Height);
    int32_t objectPixels = 0, firstAgrees = 0, laterAgrees = 0, firstAgreesWithLater = 0;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const int32_t i = y * Width + x;
            if (isCameraPixel(x, y, Width, Height)) continue;
            if (atRest[i].what != Expect::Object || moved[i].what != Expect::Object) continue;
            ++objectPixels;
            firstAgrees += objectAtItsDistance(first.at(x, y), atRest[i]);
            laterAgrees += objectAtItsDistance(later.at(x, y), moved[i]);
            firstAgreesWithLater += objectAtItsDistance(first.at(x, y), moved[i]);
        }
    }
    ASSERT_GT(objectPixels, 200);
    EXPECT_GT(firstAgrees, objectPixels * 95 / 100);
    EXPECT_GT(laterAgrees, objectPixels * 95 / 100);
    EXPECT_LT(firstAgreesWithLater, objectPixels * 70 / 100) << "the waves have travelled";
}

TEST_F(SceneProgramsTest, SlatsUnderTheSkyShareAPictureThroughClipWindows) {
    // The slats on the left half, the chair on the right half of one target: each half is
    // what its program draws alone, and a third pass clipped to nothing changes nothing.
    constexpr int32_t Width = 48, Height = 20;
    const Camera camera = lookAt({1.2f, 4, 8}, {1.2f, 0.5f, 0}, 60);
    const std::vector<Setting> view = cameraSettings(camera);
    auto clipped = [&](float x0, float x1) {
        std::vector<Setting> s = view;
        s.push_back({777, {x0, 0.0f}});
        s.push_back({778, {x1, 1.0f}});
        return s;
    };
    const Picture slatsAlone = draw(program(16), Width, Height, view);
    const Picture chairAlone = draw(program(12), Width, Height, view);

    RenderTarget target(Width, Height, 2, false);
    clearTarget(target, -5.0f);
    drawInto(target, program(16), clipped(0.0f, 0.5f));
    drawInto(target, program(12), clipped(0.5f, 1.0f));
    drawInto(target, program(14), clipped(2.0f, 3.0f));  // a window beyond the picture
    const Picture shared = readPicture(target);

    int32_t sky = 0;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            const Picture& alone = x < Width / 2 ? slatsAlone : chairAlone;  // centres 23.5 and 24.5 of 48
            const test::Rgba got = shared.at(x, y), want = alone.at(x, y);
            EXPECT_EQ(got.r, want.r);
            EXPECT_EQ(got.g, want.g);
            EXPECT_EQ(got.b, want.b);
            EXPECT_EQ(got.a, want.a);
            if (!isCameraPixel(x, y, Width, Height)) {
                const test::Rgba gotNormal = shared.normalAt(x, y), wantNormal = alone.normalAt(x, y);
                EXPECT_EQ(gotNormal.r, wantNormal.r);
                EXPECT_EQ(gotNormal.g, wantNormal.g);
                EXPECT_EQ(gotNormal.b, wantNormal.b);
            }
            // The slats' background is the sky; the chair's is black.
            if (x < Width / 2 && got.a == 1000.0f && got.r > 0.0f && got.g > 0.0f && got.b > 0.0f) ++sky;
            if (x >= Width / 2 && got.a == 1000.0f) {
                EXPECT_EQ(got.r + got.g + got.b, 0.0f);
            }
        }
    }
    EXPECT_GT(sky, 20) << "sky above the slats";
}

TEST_F(SceneProgramsTest, EveryPixelIsFiniteWithUnitNormalsAtProductionCameras) {
    // An orbit like the production's (radius 6, eye 1.5..2.5 high, looking slightly
    // down), a low view along the ground, a view from inside an object and one from below
    // the ground; with the light aimed and the chair bent.
    constexpr int32_t Width = 48, Height = 20;
    std::vector<Camera> cameras;
    for (int32_t k = 0; k < 4; ++k) {
        const float angle = 1.5707963f * k + 0.3f;
        cameras.push_back(lookAt({6 * std::sin(angle), 1.5f + 0.3f * k, 6 * std::cos(angle)}, {0.5f, 0.8f, 0.5f}, 55));
    }
    cameras.push_back(lookAt({-4, 0.05f, 0.3f}, {3, 0.2f, 0.1f}, 70));
    cameras.push_back(lookAt({0.5f, 2.1f, 0.2f}, {3, 2, 1}, 60));  // inside the chair's board, the block
    cameras.push_back(lookAt({1, -0.5f, 1}, {1, -3, 0}, 60));      // below the ground
    const std::vector<Setting> extras[] = {
        {{996, {-1.5707963f, 0.2f, 1.3f}}, {218, {0.9f}}, {221, {-1.3f}}},
        {{996, {-1.2f, 0.0f, 0.9f}}},
        {{996, {-1.5707963f, 0.0f, 1.0f}}},
        {{213, {2.7f}}, {665, {1.0f}}},
    };
    const int32_t programs[] = {12, 13, 14, 16};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t p = programs[i];
        for (size_t k = 0; k < cameras.size(); ++k) {
            SCOPED_TRACE("program " + std::to_string(p) + ", camera " + std::to_string(k));
            std::vector<Setting> settings = cameraSettings(cameras[k]);
            settings.insert(settings.end(), extras[i].begin(), extras[i].end());
            const Picture picture = draw(program(p), Width, Height, settings);
            int32_t bad = 0, badNormals = 0;
            for (int32_t y = 0; y < Height; ++y) {
                for (int32_t x = 0; x < Width; ++x) {
                    if (isCameraPixel(x, y, Width, Height)) continue;
                    const test::Rgba c = picture.at(x, y), n = picture.normalAt(x, y);
                    const bool finite = std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) &&
                                        std::isfinite(c.a) && std::isfinite(n.r) && std::isfinite(n.g) &&
                                        std::isfinite(n.b) && std::isfinite(n.a);
                    if (!finite || c.r < 0 || c.g < 0 || c.b < 0) ++bad;
                    if (std::fabs(std::sqrt(n.r * n.r + n.g * n.g + n.b * n.b) - 1.0f) > 1e-3f) ++badNormals;
                }
            }
            EXPECT_EQ(bad, 0) << "non-finite or negative output";
            EXPECT_EQ(badNormals, 0) << "normals of unit length";
        }
    }
}

}  // namespace
}  // namespace vantrel

// The ray-marching framework shared by the scene programs, and the tree trunk (program
// 15), on the real driver at tiny sizes: camera pixels, misses, clip windows, pass
// index, the ground plane, the tracer's step budgets and over-relaxation, materials,
// lights, sky and fog, and finite output at production-like cameras. Framework parts
// are tested through program 15's own text with a test scene block or a probing main
// spliced in at the assembly's piece markers, so what runs is the production framework.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/ScenePass.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using namespace test::scene;

// ---- CPU vector maths ------------------------------------------------------------------

bool finite(const test::Rgba& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// ---- Drawing ---------------------------------------------------------------------------

// Draws `program` into a fresh two-attachment float target cleared to `clear`.
Picture draw(GLuint program, int32_t width, int32_t height, const std::vector<Setting>& settings,
             float clear = 0.0f) {
    RenderTarget target(width, height, 2, false);
    clearTarget(target, clear);
    drawInto(target, program, settings);
    return readPicture(target);
}

// ---- Cameras -----------------------------------------------------------------------------

struct Camera {
    V3 pos, dir, up;
    float fov;
};

Camera lookAt(V3 pos, V3 target, float fov) {
    const V3 dir = normalize(target - pos);
    const V3 right = normalize(cross(dir, {0.0f, 1.0f, 0.0f}));
    return {pos, dir, cross(right, dir), fov};
}

std::vector<Setting> cameraSettings(const Camera& c) {
    return {{1, {c.pos.x, c.pos.y, c.pos.z}}, {2, {c.dir.x, c.dir.y, c.dir.z}}, {3, {c.up.x, c.up.y, c.up.z}},
            {4, {c.fov}}};
}

std::vector<Setting> operator+(std::vector<Setting> a, const std::vector<Setting>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The ray through the centre of pixel (x, y), from the camera model written out again.
V3 rayThrough(const Camera& c, int32_t x, int32_t y, int32_t width, int32_t height) {
    const float aspect = float(width) / float(height);
    const float sx = ((x + 0.5f) / width - 0.5f) / 0.5f * aspect;
    const float sy = ((y + 0.5f) / height - 0.5f) / 0.5f;
    const float kz = -1.0f / std::tan(c.fov * 3.14159265f / 360.0f);
    const V3 k = normalize(V3{sx, sy, kz});
    const V3 right = cross(c.dir, c.up);
    return normalize(k.x * right + k.y * c.up + (-k.z) * c.dir);
}

// Half a pixel's height at unit distance, as the tracer takes it.
float pixelRadius(const Camera& c, int32_t height) {
    return std::tan(0.5f * 3.1415f * c.fov / 180.0f) / float(height);
}

bool isCameraPixel(int32_t x, int32_t y, int32_t width, int32_t height) {
    return (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
}

constexpr float DrawDistance = 1000.0f;

// ---- Programs ----------------------------------------------------------------------------

// Replaces the text of one assembled piece (from its "// ---- <piece>" marker up to the
// next marker or the end) with `replacement`.
std::string replacePiece(std::string text, const std::string& piece, const std::string& replacement) {
    const std::string marker = "// ---- " + piece + "\n";
    const size_t start = text.find(marker);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no piece " << piece;
        return text;
    }
    size_t end = text.find("// ---- ", start + marker.size());
    if (end == std::string::npos) end = text.size();
    text.replace(start, end - start, marker + replacement);
    return text;
}

GLuint buildOnce(const std::string& key, const std::string& fragment) {
    static std::map<std::string, GLuint> built;
    auto found = built.find(key);
    if (found != built.end()) return found->second;
    return built[key] = test::compileTestProgram(test::fullScreenVertexSource(), fragment.c_str());
}

// Program 15's framework around a test block: testScene 0 is a field of constant
// distance 1 (every step advances exactly 1), 1 a box of half-extents (1, 0.6, 0.8)
// centred at (0, 1, 0), 2 nothing at all.
GLuint testSceneProgram() {
    const std::string block = R"(
uniform int testScene;
float fBox(vec3 p, vec3 b) {
    vec3 d = abs(p) - b;
    return length(max(d, vec3(0.0))) + vmax(min(d, vec3(0.0)));
}
#define NO_sceneRaytrace
#define NO_sceneRaytraceMaterial
#define NO_sceneSkydome
void sceneSDF(vec3 p) {
    MaterialDef grey = MaterialDef(0, vec3(0.5), p, 1.0, vec4(0.0, 0.5, 0.0, 0.0));
    if (testScene == 0) minMat(1.0, grey);
    if (testScene == 1) minMat(fBox(p - vec3(0.0, 1.0, 0.0), vec3(1.0, 0.6, 0.8)), grey);
}
Material sceneMaterialDef(MaterialDef m) { return makeGenericMaterial(m); }
vec3 sceneLights(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness, float F0) {
    return sunAndTubesRig(p, n, v, reflected, albedo, specularColor, roughness, F0, 0.4);
}
)";
    return buildOnce("testScene", replacePiece(fragmentSource(15), "scene/TreeTrunk.frag.glsl", block));
}

void useTestScene(int32_t scene) {
    const GLuint program = testSceneProgram();
    gl.glUseProgram(program);
    gl.glUniform1i(gl.glGetUniformLocation(program, "testScene"), scene);
    gl.glUseProgram(0);
}

// Program 15 with a main that evaluates one framework function per pixel of a row.
GLuint probeProgram() {
    const std::string main = R"(
void main() {
    int probe = int(gl_FragCoord.x);
    vec4 a = vec4(0.0);
    vec4 b = vec4(0.0);
    vec3 p = vec3(0.3, 0.0, 0.7);
    if (probe == 0) {
        a.xyz = computeSunDir();
    } else if (probe == 1) {
        Material m = sceneMaterialDef(sceneGroundplaneMaterial(p));
        a = vec4(m.color, m.metallic);
        b = vec4(m.roughness, m.height, m.emission.x, 0.0);
    } else if (probe == 2) {
        // What fog leaves of a colour: the difference of two colours at one distance.
        vec4 black = vec4(0.0, 0.0, 0.0, 100.0);
        vec4 white = vec4(1.0, 1.0, 1.0, 100.0);
        fogColorAdjust(vec3(0.0, 1.0, 0.0), normalize(vec3(1.0, 0.2, 0.3)), 100.0, black);
        fogColorAdjust(vec3(0.0, 1.0, 0.0), normalize(vec3(1.0, 0.2, 0.3)), 100.0, white);
        a = vec4(white.rgb - black.rgb, white.a);
    } else if (probe == 3) {
        // Specular only (albedo 0) towards the mirror direction.
        vec3 n = vec3(0.0, 1.0, 0.0);
        vec3 v = normalize(vec3(0.3, 1.0, 0.0));
        vec3 l = normalize(vec3(-0.3, 1.0, 0.0));
        a.xyz = brdf_DirectionalLight(p, n, v, reflect(-v, n), vec3(0.0), vec3(1.0), 0.3, 0.0, l, 0.003, vec3(1.0), 1.0);
        b.xyz = brdf_DirectionalLight(p, n, v, reflect(-v, n), vec3(0.0), vec3(1.0), 0.3, 0.05, l, 0.003, vec3(1.0), 1.0);
    } else if (probe == 4) {
        a = vec4(smoothstepAny(1.0, 0.8, 0.9), smoothstepAny(1.0, 0.8, 0.7), smoothstepAny(1.0, 0.8, 1.1),
                 smoothstepAny(1.0, 0.8, 0.85));
        b = vec4(smoothstepAny(0.0, 0.8, 0.4), hardstep(4.0, 6.0, 5.5), hardstep(4.0, 6.0, 7.0), 0.0);
    } else if (probe == 5) {
        Material m = sceneMaterialDef(MaterialDef(9, vec3(0.2, 0.4, 0.6), p, 1.0, vec4(0.25, 0.5, 0.0, 3.0)));
        a = vec4(m.color, m.metallic);
        b = vec4(m.roughness, m.emission.x, m.height, 0.0);
    } else if (probe == 6) {
        // Tube light 0 lies along z in the ground plane: on horizontal ground dot(n, u) = 0,
        // and a point on its axis puts 0 into the log.
        vec3 n = vec3(0.0, 1.0, 0.0);
        vec3 v = normalize(vec3(0.0, 1.0, 1.0));
        a.xyz = brdf_TubeLight(vec3(17.0, 0.0, 2.0), n, v, reflect(-v, n), vec3(0.5), vec3(1.0), 0.5, 0.05,
                               vec3(18.0, 0.0, 0.0), vec3(0.0, 0.0, 1.0), 0.5, 12.0, vec3(300.0), 1.0);
        a.w = brdf_TubeLight(vec3(17.0, 0.0, 2.0), n, v, reflect(-v, n), vec3(0.5), vec3(1.0), 0.5, 0.05,
                             vec3(18.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0), 0.5, 12.0, vec3(300.0), 1.0).x;
        b.xyz = brdf_TubeLight(vec3(18.0, 0.0, 2.0), n, v, reflect(-v, n), vec3(0.5), vec3(1.0), 0.5, 0.05,
                               vec3(18.0, 0.0, 0.0), vec3(0.0, 0.0, 1.0), 0.5, 12.0, vec3(300.0), 1.0);
    } else if (probe == 7) {
        // The trunk's field on both sides of x = 0, far above the trunk where the tubes are
        // nearest; on the trunk's axis; and wood whose pattern sits on its growth axis.
        a = vec4(f(vec3(-0.001, 30.0, 0.0)), f(vec3(0.001, 30.0, 0.0)), f(vec3(0.0, 0.5, 0.0)), 0.0);
        Material m = makeFancyWoodMaterial(MaterialDef(2, holz_hell_color, vec3(0.0), 1.0, holz_hell_params), 20.0, 0.4);
        b = vec4(m.color, m.height);
    } else if (probe == 8) {
        // The sky exactly towards the sun, where rounding takes the dot product past 1.
        vec3 s = normalize(computeSunDir());
        a.xyz = renderSky(s);
        vec4 c = vec4(0.5, 0.5, 0.5, 50.0);
        sceneColorAdjust(vec3(0.0), s, 50.0, c);
        b = c;
    }
    out_colorDepth = a;
    out_normals = b;
}
)";
    return buildOnce("probe", replacePiece(fragmentSource(15), "scene/SceneMain.glsl", main));
}

struct Probe {
    test::Rgba a, b;
};

Probe probe(int32_t index, const std::vector<Setting>& settings = {}) {
    const Picture row = draw(probeProgram(), 9, 1, settings);
    return {row.at(index, 0), row.normalAt(index, 0)};
}

class SceneFrameworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::programGraph();
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
    }
    static GLuint production(int32_t index) { return programName(index); }
};

// A camera high above everything, looking up: every ray misses.
const Camera SkyCamera = lookAt({0.0f, 50.0f, 0.0f}, {0.0f, 60.0f, 8.0f}, 60.0f);
// Looking at the trunk from the front, slightly above.
const Camera TrunkCamera = lookAt({0.0f, 1.1f, 2.6f}, {0.0f, 0.4f, 0.0f}, 50.0f);

// ---- Camera pixels, misses, clip window, pass index -------------------------------------

TEST_F(SceneFrameworkTest, CornerPixelsHoldTheCameraWithAlphaMinusOne) {
    const Camera c = lookAt({0.5f, 1.5f, 3.0f}, {0.0f, 0.5f, 0.0f}, 47.0f);
    const Picture pic = draw(production(15), 48, 20, cameraSettings(c));
    struct Corner {
        int32_t x, y;
        V3 value;
    };
    const Corner corners[] = {{0, 0, c.pos}, {47, 0, c.dir}, {0, 19, c.up}, {47, 19, {47.0f, 0.0f, 0.0f}}};
    for (const Corner& k : corners) {
        SCOPED_TRACE("corner " + std::to_string(k.x) + ", " + std::to_string(k.y));
        const test::Rgba p = pic.at(k.x, k.y);
        EXPECT_FLOAT_EQ(p.r, k.value.x);
        EXPECT_FLOAT_EQ(p.g, k.value.y);
        EXPECT_FLOAT_EQ(p.b, k.value.z);
        EXPECT_EQ(p.a, -1.0f);
        const test::Rgba n = pic.normalAt(k.x, k.y);
        EXPECT_EQ(n.r, 0.0f);
        EXPECT_EQ(n.g, 0.0f);
        EXPECT_EQ(n.b, 1.0f);
        EXPECT_EQ(n.a, 1.0f);
    }
    EXPECT_NE(pic.at(1, 0).a, -1.0f) << "only the corners";
}

TEST_F(SceneFrameworkTest, MissesWriteBlackAtTheDrawDistanceWithTheReversedRay) {
    const Picture pic = draw(production(15), 48, 20, cameraSettings(SkyCamera));
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            if (isCameraPixel(x, y, 48, 20)) continue;
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            const test::Rgba p = pic.at(x, y);
            ASSERT_EQ(p.r, 0.0f);
            ASSERT_EQ(p.g, 0.0f);
            ASSERT_EQ(p.b, 0.0f);
            ASSERT_EQ(p.a, DrawDistance);
            const V3 d = rayThrough(SkyCamera, x, y, 48, 20);
            const test::Rgba n = pic.normalAt(x, y);
            ASSERT_NEAR(n.r, -d.x, 1e-5f);
            ASSERT_NEAR(n.g, -d.y, 1e-5f);
            ASSERT_NEAR(n.b, -d.z, 1e-5f);
            ASSERT_EQ(n.a, 1.0f);
        }
    }
}

// The sky model written out again from its formulas: the extended Perez distribution
// with remapped parameters at the defaults, then the 2.2 power.
V3 referenceSky(V3 w, V3 s) {
    const float A[3] = {0.82f, 0.82f, 0.7f}, B[3] = {0.78f, 0.75f, 0.52f}, C[3] = {0.6f, 0.55f, 0.1f};
    const float D[3] = {0.7f, 0.45f, 0.47f}, E[3] = {0.2f, 0.3f, 0.95f}, F[3] = {0.522f, 0.520f, 0.498f};
    const float G[3] = {0.250f, 0.142f, 0.033f}, H[3] = {0.4f, 0.07f, 0.08f}, I[3] = {0.684f, 0.682f, 0.673f};
    double elevation = 3.14159 * 0.5 - std::acos(std::fmax(-1.0, std::fmin(1.0, double(w.y))));
    if (elevation < 0.1) elevation = 0.01 / (0.2 - elevation);
    const double theta = 3.14159 * 0.5 - elevation;
    const double gamma = std::acos(std::fmax(-1.0, std::fmin(1.0, double(dot(w, s)))));
    double out[3];
    for (int i = 0; i < 3; ++i) {
        const double a = A[i] - 2.0, b = B[i] - 1.0, c = 2.0 * C[i] - 1.0, d = 2.0 * D[i], e = 3.0 * E[i] - 3.0;
        const double h = 3.0 * (1.0 - H[i]);
        const double chi = (1.0 + std::cos(gamma) * std::cos(gamma)) / std::pow(1.0 + h * h - 2.0 * h * std::cos(gamma), 1.5);
        const double value = (1.0 + a * std::exp(b / (std::cos(theta) + 0.01))) *
                             (c + d * std::exp(e * gamma) + F[i] * std::cos(gamma) * std::cos(gamma) + G[i] * chi +
                              I[i] * std::sqrt(std::cos(theta)));
        out[i] = std::pow(std::fmax(0.0, value), 2.2);
    }
    return {float(out[0]), float(out[1]), float(out[2])};
}

// (-cos S cos P + sin S sin T sin P, cos T sin P, cos S sin T sin P + sin S cos P).
V3 referenceSunDir(float south, float tilt, float period) {
    const float cs = std::cos(south), ss = std::sin(south), st = std::sin(tilt), ct = std::cos(tilt);
    const float sp = std::sin(period), cp = std::cos(period);
    return {-cs * cp + ss * st * sp, ct * sp, cs * st * sp + ss * cp};
}

TEST_F(SceneFrameworkTest, SlatsMissesShowTheSkyWithoutClouds) {
    const std::vector<Setting> noClouds = {{665, {0.0f}}};
    const Picture pic = draw(production(16), 24, 10, cameraSettings(SkyCamera) + noClouds);
    const V3 sun = referenceSunDir(0.0f, -0.5f, 0.8f);
    for (int32_t y = 0; y < 10; y += 3) {
        for (int32_t x = 1; x < 23; x += 5) {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            const V3 d = rayThrough(SkyCamera, x, y, 24, 10);
            const V3 sky = referenceSky(d, sun);
            const test::Rgba p = pic.at(x, y);
            EXPECT_NEAR(p.r, sky.x, 2e-3f * sky.x + 1e-5f);
            EXPECT_NEAR(p.g, sky.y, 2e-3f * sky.y + 1e-5f);
            EXPECT_NEAR(p.b, sky.z, 2e-3f * sky.z + 1e-5f);
            EXPECT_EQ(p.a, DrawDistance);
        }
    }
}

TEST_F(SceneFrameworkTest, PixelsOutsideTheClipWindowKeepTheTargetsContents) {
    // Only the right half is drawn; the target was cleared to 7 everywhere.
    const std::vector<Setting> rightHalf = {{777, {0.5f, 0.0f}}, {778, {1.0f, 1.0f}}};
    const Picture pic = draw(production(15), 48, 20, cameraSettings(SkyCamera) + rightHalf, 7.0f);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            const test::Rgba p = pic.at(x, y);
            if (x < 24) {
                ASSERT_EQ(p.r, 7.0f) << x << ", " << y;
                ASSERT_EQ(p.a, 7.0f) << x << ", " << y << ": even the corner keeps no camera";
                ASSERT_EQ(pic.normalAt(x, y).r, 7.0f);
            } else if (isCameraPixel(x, y, 48, 20)) {
                ASSERT_EQ(p.a, -1.0f) << x << ", " << y;
            } else {
                ASSERT_EQ(p.a, DrawDistance) << x << ", " << y;
            }
        }
    }
}

TEST_F(SceneFrameworkTest, OtherPassIndicesWriteZeroAndTheFacingNormal) {
    const std::vector<Setting> pass1 = {{1023, {1.0f}}};
    const Picture pic = draw(production(15), 48, 20, cameraSettings(TrunkCamera) + pass1, 7.0f);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            if (isCameraPixel(x, y, 48, 20)) {
                EXPECT_EQ(pic.at(x, y).a, -1.0f);
                continue;
            }
            const test::Rgba p = pic.at(x, y), n = pic.normalAt(x, y);
            ASSERT_TRUE(p.r == 0.0f && p.g == 0.0f && p.b == 0.0f && p.a == 0.0f) << x << ", " << y;
            ASSERT_TRUE(n.r == 0.0f && n.g == 0.0f && n.b == 1.0f && n.a == 1.0f) << x << ", " << y;
        }
    }
}

// ---- Ground plane --------------------------------------------------------------------------

TEST_F(SceneFrameworkTest, GroundPlaneOnlyShowsThePlaneBelowTheHorizonAtItsDistance) {
    // Eye 2 above a plane at height 0.5, looking a little down through the trunk, which
    // the switch hides.
    const Camera c = lookAt({0.0f, 2.5f, 5.0f}, {0.0f, 1.5f, 0.0f}, 60.0f);
    const std::vector<Setting> planeOnly = {{42, {1.0f}}, {53, {0.5f}}};
    const Picture pic = draw(production(15), 48, 20, cameraSettings(c) + planeOnly);
    int32_t below = 0, above = 0;
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            if (isCameraPixel(x, y, 48, 20)) continue;
            const V3 d = rayThrough(c, x, y, 48, 20);
            const test::Rgba p = pic.at(x, y);
            const float planeDistance = (c.pos.y - 0.5f) / -d.y;
            if (d.y < 0.0f && planeDistance < DrawDistance) {
                ++below;
                ASSERT_NEAR(p.a, planeDistance, 1e-4f * planeDistance) << x << ", " << y;
                ASSERT_TRUE(finite(p) && p.r >= 0.0f && p.g >= 0.0f && p.b >= 0.0f) << x << ", " << y;
            } else {
                ++above;
                ASSERT_EQ(p.a, DrawDistance) << x << ", " << y;
                ASSERT_EQ(p.r, 0.0f);
            }
        }
    }
    EXPECT_GT(below, 100);
    EXPECT_GT(above, 100);
}

TEST_F(SceneFrameworkTest, AnEyeOnTheGroundPlaneSeesTheGroundAtDistanceZero) {
    // dist = tG = 0 compared as a ratio was 0/0 and fell through to an unlit "object".
    const Camera c = lookAt({3.0f, 0.0f, 3.0f}, {4.0f, -1.0f, 4.0f}, 60.0f);
    useTestScene(2);
    const Picture pic = draw(testSceneProgram(), 16, 8, cameraSettings(c));
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            if (isCameraPixel(x, y, 16, 8) || rayThrough(c, x, y, 16, 8).y >= 0.0f) continue;
            const test::Rgba p = pic.at(x, y);
            ASSERT_EQ(p.a, 0.0f) << x << ", " << y;
            ASSERT_TRUE(finite(p)) << x << ", " << y;
            const test::Rgba n = pic.normalAt(x, y);
            ASSERT_NEAR(n.g, 1.0f, 0.05f) << "the ground's normal, not a gradient of nothing";
        }
    }
}

TEST_F(SceneFrameworkTest, AnEyeBelowTheGroundGetsANegativeDistanceAndABlackPixel) {
    const Camera c = lookAt({0.0f, -1.0f, 6.0f}, {0.0f, -2.0f, 0.0f}, 60.0f);
    const Picture pic = draw(production(15), 16, 8, cameraSettings(c));
    const test::Rgba p = pic.at(8, 4);
    const V3 d = rayThrough(c, 8, 4, 16, 8);
    EXPECT_NEAR(p.a, 1.0f / d.y, 1e-4f) << "the plane behind the eye";
    EXPECT_EQ(p.r, 0.0f);
    EXPECT_EQ(p.g, 0.0f);
    EXPECT_EQ(p.b, 0.0f);
}

// ---- Sphere tracer -------------------------------------------------------------------------

TEST_F(SceneFrameworkTest, StepBudgetsGiveTheirPassCounts) {
    // In a field of constant distance 1 every pass advances exactly 1 from the start
    // distance 0.001, and with the error bound out of the way the best candidate is the
    // last point evaluated: 0.001 + passes - 1.
    struct Case {
        float budget;
        int32_t passes;
        const char* why;
    };
    const Case cases[] = {
        {80.0f, 81, "the float sum of 80 increments stays below 1: one pass more"},
        {76.0f, 76, "76 increments reach 1"},
        {76.094f, 76, "a fractional budget is truncated"},
        {1.0f, 1, "one increment reaches 1"},
        {0.0f, 1, "an infinite increment still runs one pass"},
        {-5.0f, 1, "a negative budget ends like 0 instead of never"},
        {1e9f, 4096, "a huge budget is held to 4096 instead of stalling"},
    };
    // Looking up (no ground) through a narrow field of view: the relative error 1/t stays
    // above the pixel radius for the 4096 steps of the longest case.
    const Camera c = lookAt({0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 1.0f}, 0.01f);
    useTestScene(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const std::vector<Setting> settings = {
            {10, {k.budget}}, {11, {1e6f}}, {25, {1e30f}}, {15, {0.0f}}};
        const Picture pic = draw(testSceneProgram(), 4, 3, cameraSettings(c) + settings);
        const float expected = 0.001f + float(k.passes - 1);
        EXPECT_NEAR(pic.at(1, 1).a, expected, 1e-4f * expected + 1e-5f) << "budget " << k.budget;
    }
}

// Distance along d from o to the box of half-extents b at centre m (slab method).
float rayBox(V3 o, V3 d, V3 m, V3 b) {
    const float oc[3] = {o.x - m.x, o.y - m.y, o.z - m.z}, dd[3] = {d.x, d.y, d.z}, bb[3] = {b.x, b.y, b.z};
    float tNear = -1e30f, tFar = 1e30f;
    for (int i = 0; i < 3; ++i) {
        const float t1 = (-bb[i] - oc[i]) / dd[i], t2 = (bb[i] - oc[i]) / dd[i];
        tNear = std::fmax(tNear, std::fmin(t1, t2));
        tFar = std::fmin(tFar, std::fmax(t1, t2));
    }
    return tNear <= tFar && tFar > 0.0f ? tNear : 1e30f;
}

TEST_F(SceneFrameworkTest, OverRelaxationReachesTheSameHitsOnABox) {
    // From 2.8 above the ground the first relaxed step of some rays (1.8 times the radius)
    // lands behind both the box and the ground plane; it must not end the trace on the
    // ground hidden behind the box.
    const Camera c = lookAt({2.5f, 2.8f, 4.0f}, {0.0f, 1.0f, 0.0f}, 40.0f);
    constexpr int32_t W = 32, H = 16;
    useTestScene(1);
    const Picture plain = draw(testSceneProgram(), W, H, cameraSettings(c) + std::vector<Setting>{{14, {1.0f}}});
    const Picture relaxed = draw(testSceneProgram(), W, H, cameraSettings(c) + std::vector<Setting>{{14, {1.8f}}});
    const float rho = pixelRadius(c, H);
    int32_t boxPixels = 0;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            if (isCameraPixel(x, y, W, H)) continue;
            const V3 d = rayThrough(c, x, y, W, H);
            const float t = rayBox(c.pos, d, {0.0f, 1.0f, 0.0f}, {1.0f, 0.6f, 0.8f});
            // Rays that graze an edge are left out: their hit lies within a footprint of
            // a miss.
            const float margin = rayBox(c.pos, d, {0.0f, 1.0f, 0.0f}, {0.97f, 0.57f, 0.77f});
            if (t > 1e29f || margin > 1e29f) continue;
            ++boxPixels;
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            // Error smoothing leaves the point where the field equals the footprint.
            const float footprint = rho * t;
            EXPECT_NEAR(plain.at(x, y).a, t, 4.0f * footprint);
            EXPECT_NEAR(relaxed.at(x, y).a, t, 4.0f * footprint);
            EXPECT_NEAR(relaxed.at(x, y).a, plain.at(x, y).a, footprint);
        }
    }
    EXPECT_GT(boxPixels, 60);
}

// ---- Materials, lights, sky and fog -----------------------------------------------------

TEST_F(SceneFrameworkTest, SunDirectionDefaultsAndAngles) {
    const Probe defaults = probe(0);
    EXPECT_NEAR(defaults.a.r, -0.6967f, 1e-4f);
    EXPECT_NEAR(defaults.a.g, 0.6295f, 1e-4f);
    EXPECT_NEAR(defaults.a.b, -0.3439f, 1e-4f);
    const Probe turned = probe(0, {{660, {1.1f}}, {661, {0.3f}}, {662, {0.4f}}});
    const V3 expected = referenceSunDir(1.1f, 0.3f, 0.4f);
    EXPECT_NEAR(turned.a.r, expected.x, 1e-5f);
    EXPECT_NEAR(turned.a.g, expected.y, 1e-5f);
    EXPECT_NEAR(turned.a.b, expected.z, 1e-5f);
}

TEST_F(SceneFrameworkTest, DefaultGroundIsDarkMatteWithAFineBump) {
    const Probe ground = probe(1);
    EXPECT_FLOAT_EQ(ground.a.r, 0.01f);
    EXPECT_FLOAT_EQ(ground.a.g, 0.01f);
    EXPECT_FLOAT_EQ(ground.a.b, 0.01f);
    EXPECT_EQ(ground.a.a, 0.0f) << "metallic";
    EXPECT_FLOAT_EQ(ground.b.r, 0.6f) << "roughness";
    EXPECT_LE(std::fabs(ground.b.g), 0.001f) << "bump amplitude test_floorBump / 100";
    EXPECT_NE(ground.b.g, 0.0f);
    EXPECT_EQ(ground.b.b, 0.0f) << "no emission";
}

TEST_F(SceneFrameworkTest, UnknownMaterialKindShadesAsGeneric) {
    const Probe m = probe(5);
    EXPECT_FLOAT_EQ(m.a.r, 0.2f);
    EXPECT_FLOAT_EQ(m.a.g, 0.4f);
    EXPECT_FLOAT_EQ(m.a.b, 0.6f);
    EXPECT_FLOAT_EQ(m.a.a, 0.25f);
    EXPECT_FLOAT_EQ(m.b.r, 0.5f);
    EXPECT_FLOAT_EQ(m.b.g, 0.4f) << "emission (params.w - 1) * colour";
    EXPECT_EQ(m.b.b, 0.0f);
}

TEST_F(SceneFrameworkTest, MetallicZeroReflectsNoSpecular) {
    const Probe light = probe(3);
    EXPECT_EQ(light.a.r, 0.0f);
    EXPECT_EQ(light.a.g, 0.0f);
    EXPECT_EQ(light.a.b, 0.0f);
    EXPECT_GT(light.b.r, 0.0f) << "F0 0.05 does reflect";
}

TEST_F(SceneFrameworkTest, FogAtClarityThreeKeepsAboutAHalfPercentAtDistance100) {
    const Probe fog = probe(2, {{19, {3.0f}}});
    const float keep = std::exp(-2.0f * 100.0f * 0.027f);  // 0.4517 %
    EXPECT_NEAR(fog.a.r, keep, 1e-5f);
    EXPECT_NEAR(fog.a.g, keep, 1e-5f);
    EXPECT_NEAR(fog.a.b, keep, 1e-5f);
    EXPECT_EQ(fog.a.a, 100.0f) << "fog never changes the distance";
    const Probe clear = probe(2);
    EXPECT_NEAR(clear.a.r, std::exp(-2.0f * 100.0f * std::pow(0.3f, 10.0f)), 1e-5f);
}

TEST_F(SceneFrameworkTest, SmoothstepTakesFallingEdges) {
    const Probe s = probe(4);
    EXPECT_NEAR(s.a.r, 0.5f, 1e-6f);
    EXPECT_EQ(s.a.g, 1.0f) << "below the lower edge of a falling step";
    EXPECT_EQ(s.a.b, 0.0f) << "above the upper edge";
    EXPECT_NEAR(s.a.a, 0.84375f, 1e-6f) << "t = 0.75";
    EXPECT_NEAR(s.b.r, 0.5f, 1e-6f);
    EXPECT_NEAR(s.b.g, 0.75f, 1e-6f) << "hardstep is linear";
    EXPECT_EQ(s.b.b, 1.0f);
}

TEST_F(SceneFrameworkTest, TubeLightInTheGroundPlaneStaysFinite) {
    const Probe tube = probe(6, {});
    // A tube lying in the surface's plane sends no light into it; one above it does.
    for (float v : {tube.a.r, tube.a.g, tube.a.b}) {
        EXPECT_TRUE(std::isfinite(v)) << "beside the tube";
        EXPECT_GE(v, 0.0f);
    }
    EXPECT_GT(tube.a.a, 0.0f) << "the ground beside the tube one higher is lit";
    for (float v : {tube.b.r, tube.b.g, tube.b.b}) {
        EXPECT_TRUE(std::isfinite(v)) << "on the tube's axis";
        EXPECT_GE(v, 0.0f);
    }
}

TEST_F(SceneFrameworkTest, SkyTowardsTheSunIsFinite) {
    const Probe sun = probe(8);
    const V3 expected = referenceSky(normalize(referenceSunDir(0.0f, -0.5f, 0.8f)), normalize(referenceSunDir(0.0f, -0.5f, 0.8f)));
    EXPECT_NEAR(sun.a.r, expected.x, 2e-3f * expected.x);
    EXPECT_NEAR(sun.a.g, expected.y, 2e-3f * expected.y);
    EXPECT_NEAR(sun.a.b, expected.z, 2e-3f * expected.z);
    EXPECT_TRUE(finite(sun.b)) << "fog towards the sun";
    EXPECT_EQ(sun.b.a, 50.0f);
}

// ---- The tree trunk --------------------------------------------------------------------------

TEST_F(SceneFrameworkTest, TrunkFieldIsContinuousAcrossXZeroAndOnItsAxis) {
    const Probe field = probe(7);
    // 30 above the ground the nearest object is the top tube, sqrt(18^2 + 17.7^2) - 0.5 away.
    const float tube = std::sqrt(18.0f * 18.0f + 17.7f * 17.7f) - 0.5f;
    EXPECT_NEAR(field.a.r, tube, 1e-2f);
    EXPECT_NEAR(field.a.g, tube, 1e-2f);
    EXPECT_NEAR(field.a.b, -0.5f, 1e-4f) << "inside the core, on the axis";
    EXPECT_TRUE(finite(field.b)) << "wood on its growth axis";
}

TEST_F(SceneFrameworkTest, TrunkStandsWhereItIsInWoodColours) {
    constexpr int32_t W = 48, H = 20;
    const Picture pic = draw(production(15), W, H, cameraSettings(TrunkCamera));
    int32_t trunk = 0;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            if (isCameraPixel(x, y, W, H)) continue;
            const V3 d = rayThrough(TrunkCamera, x, y, W, H);
            // The trunk lies within the cylinder of radius 0.55 from y = -1 to 1 (the bark's
            // grooves only cut into it); rays through the core of radius 0.4 up to 0.8 hit it,
            // rays that pass the trunk's box above the horizon miss everything.
            const float outer = rayBox(TrunkCamera.pos, d, {0.0f, 0.0f, 0.0f}, {0.7f, 1.1f, 0.7f});
            auto hitsCylinder = [&](float r, float h) {
                for (float t = 0.0f; t < 8.0f; t += 0.005f) {
                    const V3 p = TrunkCamera.pos + t * d;
                    if (std::sqrt(p.x * p.x + p.z * p.z) < r && std::fabs(p.y) < h) return t;
                }
                return -1.0f;
            };
            const test::Rgba p = pic.at(x, y);
            const float core = hitsCylinder(0.4f, 0.8f);
            if (core > 0.0f && d.y < 0.0f && core < (TrunkCamera.pos.y / -d.y)) {
                ++trunk;
                SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
                EXPECT_LT(p.a, core + 1e-3f) << "the trunk is at least as near as its core";
                // Error smoothing leaves the point up to a few pixel footprints in front.
                const float footprint = pixelRadius(TrunkCamera, H) * core;
                EXPECT_GT(p.a, hitsCylinder(0.56f, 1.0f) - 3.0f * footprint) << "no nearer than its widest extent";
                EXPECT_GT(p.r, p.b) << "warm wood or bark";
                EXPECT_GT(p.r + p.g + p.b, 0.0f);
            } else if (outer > 1e29f && d.y >= 0.0f) {
                EXPECT_EQ(p.a, DrawDistance) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(trunk, 40);
}

// ---- Every program at production-like cameras ------------------------------------------------

TEST_F(SceneFrameworkTest, EveryPixelOfEveryProgramIsFiniteWithUnitNormals) {
    const Camera cameras[] = {
        lookAt({2.5f, 1.6f, 4.0f}, {0.0f, 1.0f, 0.0f}, 45.0f),
        lookAt({-3.0f, 0.3f, 2.0f}, {0.5f, 0.8f, 0.0f}, 60.0f),
        lookAt({10.0f, 4.0f, 10.0f}, {14.0f, 1.0f, 0.0f}, 70.0f),  // towards the glowing tubes
        lookAt({0.0f, 6.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, 35.0f),     // straight down
        lookAt({1.0f, 0.05f, 7.0f}, {1.0f, 0.2f, -10.0f}, 80.0f),  // along the ground, horizon
    };
    // Production-like marcher settings: fractional budgets and smoothing counts, relaxation.
    const std::vector<Setting> marcher = {{10, {76.094f}}, {14, {1.3f}}, {15, {1.639f}}, {19, {6.0f}}};
    constexpr int32_t W = 40, H = 17;
    for (int32_t program = 12; program <= 16; ++program) {
        for (const Camera& c : cameras) {
            const Picture pic = draw(production(program), W, H, cameraSettings(c) + marcher);
            int32_t hits = 0;
            for (int32_t y = 0; y < H; ++y) {
                for (int32_t x = 0; x < W; ++x) {
                    if (isCameraPixel(x, y, W, H)) continue;
                    const test::Rgba p = pic.at(x, y), n = pic.normalAt(x, y);
                    ASSERT_TRUE(finite(p) && finite(n))
                        << "program " << program << " camera " << (&c - cameras) << " pixel " << x << ", " << y;
                    ASSERT_TRUE(p.r >= 0.0f && p.g >= 0.0f && p.b >= 0.0f)
                        << "program " << program << " pixel " << x << ", " << y;
                    if (p.a < DrawDistance) {
                        ++hits;
                        ASSERT_NEAR(std::sqrt(n.r * n.r + n.g * n.g + n.b * n.b), 1.0f, 1e-3f)
                            << "program " << program << " pixel " << x << ", " << y;
                    }
                }
            }
            EXPECT_GT(hits, 0) << "program " << program;
        }
    }
}

// The program with its output guard marking the pixels it blanks (red -1) instead.
GLuint guardMarking(int32_t program) {
    std::string text = fragmentSource(program);
    const std::string blank = "out_colorDepth.rgb = vec3(0.0);\n    }\n    if (clipped) discard;";
    const size_t at = text.find(blank);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no output guard in program " << program;
        return 0;
    }
    text.replace(at, blank.size(), "out_colorDepth.rgb = vec3(-1.0, 0.0, 0.0);\n    }\n    if (clipped) discard;");
    return buildOnce("guard" + std::to_string(program), text);
}

TEST_F(SceneFrameworkTest, NoPixelOfTheTrunkOrTheSlatsNeedsTheOutputGuard) {
    // The guard hides NaN and infinity; with the mends in place, nothing at a camera above
    // the ground produces either.
    const Camera cameras[] = {
        TrunkCamera,
        lookAt({2.0f, 1.3f, 2.8f}, {0.0f, 0.4f, 0.0f}, 50.0f),
        lookAt({10.0f, 4.0f, 10.0f}, {18.0f, 0.5f, 0.0f}, 70.0f),  // the tubes and the ground under them
        lookAt({-2.0f, 2.5f, 6.0f}, {1.2f, 0.0f, 0.0f}, 60.0f),
    };
    constexpr int32_t W = 96, H = 40;
    for (int32_t program : {15, 16}) {
        const GLuint marking = guardMarking(program);
        ASSERT_NE(marking, 0u);
        for (const Camera& c : cameras) {
            const Picture pic = draw(marking, W, H, cameraSettings(c));
            int32_t blanked = 0;
            for (int32_t y = 0; y < H; ++y) {
                for (int32_t x = 0; x < W; ++x) {
                    if (!isCameraPixel(x, y, W, H) && pic.at(x, y).r == -1.0f) ++blanked;
                }
            }
            EXPECT_EQ(blanked, 0) << "program " << program << " camera " << (&c - cameras);
        }
    }
}

TEST_F(SceneFrameworkTest, SkyBelowTheHorizonHasNoBlackLine) {
    // The ground lies beyond the draw distance: rays just below the horizon reach the sky
    // with d.y < 0, where the cloud weight took a power of a negative number.
    const Camera c = lookAt({0.0f, 3.0f, 0.0f}, {0.0f, 3.0f, -10.0f}, 30.0f);
    const std::vector<Setting> shortSight = {{11, {20.0f}}};
    const Picture pic = draw(production(16), 24, 11, cameraSettings(c) + shortSight);
    for (int32_t y = 0; y < 11; ++y) {
        for (int32_t x = 1; x < 23; ++x) {
            const V3 d = rayThrough(c, x, y, 24, 11);
            if (d.y >= 0.0f || 3.0f / -d.y < 20.0f) continue;
            const test::Rgba p = pic.at(x, y);
            EXPECT_EQ(p.a, 20.0f);
            EXPECT_GT(p.r + p.g + p.b, 0.0f) << x << ", " << y;
        }
    }
}

TEST_F(SceneFrameworkTest, FastCompileVariantShowsTheFieldOnTheGround) {
    std::string text = fragmentSource(15);
    text.insert(text.find('\n') + 1, "#define FASTCOMPILE\n");
    const GLuint fast = buildOnce("fast", text);
    ASSERT_NE(fast, 0u);
    constexpr int32_t W = 48, H = 20;
    const Picture pic = draw(fast, W, H, cameraSettings(TrunkCamera));
    int32_t groundLit = 0, objectBlack = 0;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            if (isCameraPixel(x, y, W, H)) continue;
            const test::Rgba p = pic.at(x, y);
            if (p.a >= DrawDistance) continue;
            const V3 d = rayThrough(TrunkCamera, x, y, W, H);
            const bool ground = d.y < 0.0f && std::fabs(p.a - TrunkCamera.pos.y / -d.y) < 1e-3f * p.a;
            if (ground && p.r + p.g + p.b > 0.0f) ++groundLit;
            if (!ground && p.r == 0.0f && p.g == 0.0f && p.b == 0.0f) ++objectBlack;
        }
    }
    EXPECT_GT(groundLit, 20);
    EXPECT_GT(objectBlack, 20);
}

}  // namespace
}  // namespace vantrel

// The temporal filter (program 17) on the real driver: rings of four frames made by the
// tests themselves (colour and distance, normals and the four camera corner pixels),
// merged by a ShaderPassNode, checked against pictures worked out by hand and against
// a small CPU reference of the filter.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/RenderTarget.h"
#include "render/RenderTargetNode.h"
#include "render/ShaderPassNode.h"
#include "render/ShaderProgramTable.h"
#include "shaders/ShaderSources.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"
#include "tests/support/Vector3.h"

namespace vantrel {
namespace {

using testing::setConstant;
using testing::setIntConstant;

constexpr int32_t TemporalProgram = 17;
constexpr int32_t Width = 48;
constexpr int32_t Height = 20;
constexpr int32_t RingSize = 4;

// ---- Small vector maths in double precision, for the pictures and the reference. ----

using Vec3 = test::Vector3<double>;

struct Camera {
    Vec3 position{0, 0, 5};
    Vec3 direction{0, 0, -1};
    Vec3 up{0, 1, 0};
    double fov = 60;  // vertical, degrees
};

// One ring slot as a scene pass leaves it: RGBA colour and distance, RGBA normals,
// bottom row first.
struct Frame {
    std::vector<float> colourDepth = std::vector<float>(Width * Height * 4, 0.0f);
    std::vector<float> normals = std::vector<float>(Width * Height * 4, 0.0f);

    void set(int32_t x, int32_t y, Vec3 colour, double distance) {
        float* p = &colourDepth[(static_cast<size_t>(y) * Width + x) * 4];
        p[0] = static_cast<float>(colour.x);
        p[1] = static_cast<float>(colour.y);
        p[2] = static_cast<float>(colour.z);
        p[3] = static_cast<float>(distance);
    }
    void setNormal(int32_t x, int32_t y, Vec3 n) {
        float* p = &normals[(static_cast<size_t>(y) * Width + x) * 4];
        p[0] = static_cast<float>(n.x);
        p[1] = static_cast<float>(n.y);
        p[2] = static_cast<float>(n.z);
        p[3] = 1.0f;
    }
    // The camera pixels of the scene programs: position, direction, up and field of view
    // in the four corners, alpha -1.
    void writeCamera(const Camera& c) {
        set(0, 0, c.position, -1);
        set(Width - 1, 0, c.direction, -1);
        set(0, Height - 1, c.up, -1);
        set(Width - 1, Height - 1, {c.fov, 0, 0}, -1);
    }
    float at(int32_t x, int32_t y, int32_t channel) const {
        return colourDepth[(static_cast<size_t>(y) * Width + x) * 4 + channel];
    }
};

Frame flatFrame(Vec3 colour, double distance, const Camera& camera) {
    Frame frame;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            frame.set(x, y, colour, distance);
            frame.setNormal(x, y, {0, 0, 1});
        }
    }
    frame.writeCamera(camera);
    return frame;
}

// Jitter offsets in .xy, one layer per frame of the four-frame cycle, x fastest.
struct Noise {
    int32_t width = 4, height = 4, depth = 4;
    std::vector<float> texels;
    Vec3 jitter(int32_t x, int32_t y, int32_t layer) const {
        const size_t i = ((static_cast<size_t>(layer) * height + y % height) * width + x % width) * 4;
        return {texels[i], texels[i + 1], 0};
    }
};

// Offsets spread over the +-0.8 pixel that the blue-noise generator allows, from a small
// integer hash (any fixed pattern will do; the filter only has to use the same one).
Noise makeNoise(int32_t depth) {
    Noise noise;
    noise.depth = depth;
    noise.texels.resize(static_cast<size_t>(noise.width) * noise.height * depth * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < noise.texels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        noise.texels[i] = (i % 4 < 2) ? static_cast<float>((state >> 8) % 1601) / 1000.0f - 0.8f : 0.0f;
    }
    return noise;
}

// A plane z = 0 seen through `camera` with the scene programs' jittered rays: colour
// `left` where the hit lies at x < edge, `right` beyond; distance along the ray.
Frame planeFrame(const Camera& camera, const Noise& noise, int32_t frameNumber, double edge, Vec3 left,
                 Vec3 right) {
    Frame frame;
    const double aspect = static_cast<double>(Width) / Height;
    const double tanHalf = std::tan(camera.fov * M_PI / 360.0);
    const Vec3 u = cross(camera.direction, camera.up), v = camera.up, w = camera.direction * -1.0;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const Vec3 j = noise.jitter(x, y, frameNumber % 4);
            const double sx = ((x + 0.5 + j.x) / Width - 0.5) / 0.5 * aspect;
            const double sy = ((y + 0.5 + j.y) / Height - 0.5) / 0.5;
            const Vec3 k = normalize(Vec3{sx, sy, -1.0 / tanHalf});
            const Vec3 d = normalize(u * k.x + v * k.y + w * k.z);
            const double t = -camera.position.z / d.z;
            const Vec3 hit = camera.position + d * t;
            frame.set(x, y, hit.x < edge ? left : right, t);
            frame.setNormal(x, y, {0, 0, 1});
        }
    }
    frame.writeCamera(camera);
    return frame;
}

double luma(Vec3 c) { return std::max(0.0, c.x * 0.2126 + c.y * 0.7152 + c.z * 0.0722); }

// ---- CPU reference of the filter, written from its description. ----

struct Result {
    std::vector<double> colour;    // out0
    std::vector<double> analysis;  // outAnalysis
};

struct ReferenceCamera {
    Vec3 position, u, v, w;
    double tanHalf = 0;
    bool valid = false;
};

ReferenceCamera referenceCamera(const Frame& f) {
    auto corner = [&](int32_t x, int32_t y) {
        return std::array<double, 4>{f.at(x, y, 0), f.at(x, y, 1), f.at(x, y, 2), f.at(x, y, 3)};
    };
    const auto p = corner(0, 0), d = corner(Width - 1, 0), up = corner(0, Height - 1),
               fov = corner(Width - 1, Height - 1);
    bool valid = true;
    for (const auto& c : {p, d, up, fov}) {
        for (double value : c) valid = valid && std::isfinite(value);
        valid = valid && c[3] == -1.0;
    }
    const Vec3 dir{d[0], d[1], d[2]}, upv{up[0], up[1], up[2]};
    valid = valid && fov[0] > 0 && fov[0] < 180 && std::abs(dot(dir, dir) - 1) < 1e-3 &&
            std::abs(dot(upv, upv) - 1) < 1e-3;
    ReferenceCamera c;
    c.valid = valid;
    c.position = {p[0], p[1], p[2]};
    c.u = cross(dir, upv);
    c.v = upv;
    c.w = dir * -1.0;
    c.tanHalf = std::tan(fov[0] * M_PI / 360.0);
    return c;
}

// Slot frames[k] holds ring slot k; `current` supplies the normals of the current frame.
Result referenceFilter(const std::array<const Frame*, RingSize>& slots, const Frame& current, const Noise& noise,
                       int32_t frameNumber) {
    Result result{std::vector<double>(Width * Height * 4), std::vector<double>(Width * Height * 4)};
    const double aspect = static_cast<double>(Width) / Height;
    const int32_t frames = std::min(noise.depth, RingSize);
    auto mod = [](int32_t a, int32_t m) { return ((a % m) + m) % m; };
    auto imagePixel = [](int32_t x, int32_t y) {
        if (x == 0 && y == 0) return std::array<int32_t, 2>{0, 1};
        if (x == 0 && y == Height - 1) return std::array<int32_t, 2>{0, Height - 2};
        if (x == Width - 1 && y == 0) return std::array<int32_t, 2>{Width - 2, 0};
        if (x == Width - 1 && y == Height - 1) return std::array<int32_t, 2>{Width - 2, Height - 1};
        return std::array<int32_t, 2>{x, y};
    };
    for (int32_t py = 0; py < Height; ++py) {
        for (int32_t px = 0; px < Width; ++px) {
            const double gx = px + 0.5, gy = py + 0.5;
            const double scx = (2 * gx / Width - 1) * aspect, scy = 2 * gy / Height - 1;
            ReferenceCamera cam0;
            Vec3 surface;
            double mean0 = 0, variance0 = 0;
            Vec3 total;
            double totalWeight = 0;
            double* out = &result.colour[(static_cast<size_t>(py) * Width + px) * 4];
            double* analysis = &result.analysis[(static_cast<size_t>(py) * Width + px) * 4];
            out[3] = 1;
            analysis[3] = 1;
            for (int32_t r = 0; r < frames; ++r) {
                const int32_t absolute = frameNumber - r;
                const Frame& frame = *slots[mod(absolute, RingSize)];
                ReferenceCamera cam = referenceCamera(frame);
                if (r == 0) {
                    cam0 = cam;
                    cam0.valid = cam0.valid && absolute >= 0;
                    if (!cam.valid) {  // the default camera keeps the viewing ray finite
                        cam0.u = {1, 0, 0};
                        cam0.v = {0, 1, 0};
                        cam0.w = {0, 0, 1};
                        cam0.tanHalf = std::tan(M_PI / 6);
                    }
                } else if (absolute < 0 || !cam.valid || !cam0.valid) {
                    continue;
                }
                double sxp = gx, syp = gy;
                double expected = mean0;
                if (r > 0) {
                    const Vec3 rel = surface - cam.position;
                    const Vec3 e{dot(rel, cam.u), dot(rel, cam.v), dot(rel, cam.w)};
                    if (-e.z <= 1e-6 * length(e)) continue;
                    const double qx = e.x / cam.tanHalf / -e.z, qy = e.y / cam.tanHalf / -e.z;
                    sxp = (qx / aspect * 0.5 + 0.5) * Width;
                    syp = (qy * 0.5 + 0.5) * Height;
                    expected = mean0 + length(rel) - length(surface - cam0.position);
                }
                const int32_t reach = r == 0 ? 2 : 1;
                const double radius2 = r == 0 ? 4.0 : 2.25;
                Vec3 sum, normalSum;
                double sumDistance = 0, wf = 0, md = 0, sd = 0, ml = 0, sl = 0;
                for (int32_t y = -reach; y <= reach; ++y) {
                    for (int32_t x = -reach; x <= reach; ++x) {
                        if (x * x + y * y > radius2) continue;
                        const int32_t tx = static_cast<int32_t>(std::floor(sxp)) + x;
                        const int32_t ty = static_cast<int32_t>(std::floor(syp)) + y;
                        if (tx < 0 || ty < 0 || tx >= Width || ty >= Height) continue;
                        const auto src = imagePixel(tx, ty);
                        const Vec3 c{frame.at(src[0], src[1], 0), frame.at(src[0], src[1], 1),
                                     frame.at(src[0], src[1], 2)};
                        const double a = frame.at(src[0], src[1], 3);
                        if (!std::isfinite(a) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) continue;
                        const Vec3 j = noise.jitter(tx, ty, mod(absolute, frames));
                        const double dx = std::max(0.0, std::abs(tx + j.x - (sxp - 0.5)) - 0.2);
                        const double dy = std::max(0.0, std::abs(ty + j.y - (syp - 0.5)) - 0.2);
                        double weight = std::exp(-1.7 * (dx * dx + dy * dy));
                        if (r == 0) {
                            const float* n = &current.normals[(static_cast<size_t>(src[1]) * Width + src[0]) * 4];
                            const Vec3 nv{n[0], n[1], n[2]};
                            if (dot(nv, nv) >= 1e-6) normalSum = normalSum + normalize(nv) * weight;
                        } else {
                            const double dev = a - expected;
                            weight *= std::exp(-dev * dev / std::max(10 * variance0, 1e-8));
                        }
                        const double t = weight + wf;
                        if (t > 0) {
                            sd += wf * weight * (a - md) * (a - md) / t;
                            md += (a - md) * weight / t;
                            const double l = c.x * 0.3 + c.y * 0.55 + c.z * 0.15;
                            sl += wf * weight * (l - ml) * (l - ml) / t;
                            ml += (l - ml) * weight / t;
                        }
                        sum = sum + c * (weight / (1 + luma(c)));
                        sumDistance += a * weight;
                        wf += weight;
                    }
                }
                if (r == 0) {
                    const double a0 = sumDistance / wf;
                    out[3] = a0;
                    const Vec3 k = normalize(Vec3{scx, scy, -1 / cam0.tanHalf});
                    const Vec3 d = normalize(cam0.u * k.x + cam0.v * k.y + cam0.w * k.z);
                    surface = cam0.position + d * a0;
                    mean0 = md;
                    variance0 = sd / wf;
                    const Vec3 nbar = normalSum * (1 / wf);
                    analysis[0] = std::max(0.0, std::sqrt(sd / wf) / std::max(md, 1e-6) * 300 *
                                                    (1e-7 + dot(d * -1.0, nbar)));
                    analysis[1] = std::max(0.0, 0.3 * std::sqrt(sl / wf) / std::pow(std::max(ml, 1e-6), 0.9));
                    analysis[2] = std::max(0.0, 100 * (1 - length(nbar)));
                }
                const Vec3 mapped = sum * (1 / (1e-6 + wf));
                const Vec3 colour = mapped * (1 / std::max(1 - luma(mapped), 1e-7));
                const double frameWeight = wf / (1 + luma(colour));
                total = total + colour * frameWeight;
                totalWeight += frameWeight;
            }
            out[0] = total.x / totalWeight;
            out[1] = total.y / totalWeight;
            out[2] = total.z / totalWeight;
        }
    }
    return result;
}

// ---- GL side: textures of the ring, the noise and the pass node running program 17. ----

GLuint texture2D(const std::vector<float>& rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, Width, Height, 0, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

GLuint texture3D(const Noise& noise) {
    static auto texImage3D = test::glEntry<PFNGLTEXIMAGE3DPROC>("glTexImage3D");
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_3D, name);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, noise.width, noise.height, noise.depth, 0, GL_RGBA, GL_FLOAT,
               noise.texels.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    return name;
}

bool finite(const std::vector<float>& image) {
    for (float value : image) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

class TemporalFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::programGraph();
        ASSERT_TRUE(test::useHeadlessGl(64, 27));
        ASSERT_NE(programName(TemporalProgram), 0u);
        graph_ = new DemoGraph;
        graph_->setPictureSize(Width, Height, Height);
        test::copyProgramUniforms(*graph_);
        Node* node = testing::addNode(*graph_, NodeType::ShaderPass, 11, 2, KindTexture2D);
        setIntConstant(node, 0, TemporalProgram, KindProgram);
        setIntConstant(node, 1, Width);
        setIntConstant(node, 2, Height);
        pass_ = static_cast<ShaderPassNode*>(node);
        noise_ = makeNoise(4);
        noiseTexture_ = texture3D(noise_);
    }
    void TearDown() override {
        delete graph_;
        for (GLuint name : textures_) glDeleteTextures(1, &name);
        glDeleteTextures(1, &noiseTexture_);
        test::quietTextureUnits();
    }

    GLuint upload(const std::vector<float>& rgba) {
        textures_.push_back(texture2D(rgba));
        return textures_.back();
    }

    // Runs the pass over ring textures (slot order) with the current frame's colour and
    // normals; returns out0 and outAnalysis.
    std::array<std::vector<float>, 2> runOnTextures(const std::array<GLuint, RingSize>& slots, GLuint currentColour,
                                                    GLuint currentNormals, GLuint noise, int32_t frameNumber) {
        for (int32_t i = 0; i < RingSize; ++i) setIntConstant(pass_, 3 + i, static_cast<int32_t>(slots[i]), KindTexture2D);
        setIntConstant(pass_, 7, static_cast<int32_t>(currentColour), KindTexture2D);
        setIntConstant(pass_, 8, static_cast<int32_t>(currentNormals), KindTexture2D);
        setIntConstant(pass_, 9, static_cast<int32_t>(noise), KindTexture3D);
        setConstant(pass_, 10, static_cast<float>(frameNumber));
        pass_->execute();
        return {test::readTexture(static_cast<GLuint>(pass_->outputInt(0))),
                test::readTexture(static_cast<GLuint>(pass_->outputInt(1)))};
    }

    // The same for frames held on the CPU; the current frame is slot F mod 4.
    std::array<std::vector<float>, 2> run(const std::array<const Frame*, RingSize>& slots, int32_t frameNumber,
                                          GLuint noise = 0) {
        std::array<GLuint, RingSize> names{};
        for (int32_t i = 0; i < RingSize; ++i) names[i] = upload(slots[i]->colourDepth);
        const int32_t current = ((frameNumber % RingSize) + RingSize) % RingSize;
        return runOnTextures(names, names[current], upload(slots[current]->normals),
                             noise != 0 ? noise : noiseTexture_, frameNumber);
    }

    DemoGraph* graph_ = nullptr;
    ShaderPassNode* pass_ = nullptr;
    Noise noise_;
    GLuint noiseTexture_ = 0;
    std::vector<GLuint> textures_;
};

void expectColour(const std::vector<float>& image, int32_t x, int32_t y, Vec3 expected, double tolerance,
                  const char* what) {
    const test::Rgba p = test::pixelAt(image, Width, x, y);
    EXPECT_NEAR(p.r, expected.x, tolerance) << what << " at " << x << ", " << y;
    EXPECT_NEAR(p.g, expected.y, tolerance) << what << " at " << x << ", " << y;
    EXPECT_NEAR(p.b, expected.z, tolerance) << what << " at " << x << ", " << y;
}

// A rectangle of pixels, inclusive.
struct Area {
    int32_t x0, y0, x1, y1;
    bool contains(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Every pixel of both outputs (outside `skipped`) within a relative tolerance of the
// reference.
void expectMatchesReference(const std::array<std::vector<float>, 2>& got, const Result& reference,
                            Area skipped = {-1, -1, -1, -1}) {
    const std::vector<double>* expected[2] = {&reference.colour, &reference.analysis};
    int32_t failures = 0;
    for (int32_t output = 0; output < 2; ++output) {
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) {
                if (skipped.contains(x, y)) continue;
                for (int32_t c = 0; c < 4; ++c) {
                    const size_t i = (static_cast<size_t>(y) * Width + x) * 4 + c;
                    const double want = (*expected[output])[i];
                    const double tolerance = 2e-3 + 2e-3 * std::abs(want);
                    if (std::abs(got[output][i] - want) > tolerance && failures++ < 10) {
                        ADD_FAILURE() << (output == 0 ? "out0" : "outAnalysis") << " channel " << c << " at " << x
                                      << ", " << y << ": " << got[output][i] << ", reference " << want;
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(TemporalFilterTest, FourIdenticalStaticFramesGiveBackTheFrame) {
    const Vec3 colour{0.6, 0.3, 0.1};
    const Frame frame = flatFrame(colour, 5.0, Camera{});
    const auto out = run({&frame, &frame, &frame, &frame}, 7);
    ASSERT_TRUE(finite(out[0]) && finite(out[1]));
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            expectColour(out[0], x, y, colour, 1e-5, "colour");
            const test::Rgba a = test::pixelAt(out[1], Width, x, y);
            EXPECT_NEAR(test::pixelAt(out[0], Width, x, y).a, 5.0, 1e-5) << "mean distance";
            // No spread of distance or luminance, one normal everywhere.
            EXPECT_NEAR(a.r, 0.0, 1e-3);
            EXPECT_NEAR(a.g, 0.0, 1e-3);
            EXPECT_NEAR(a.b, 0.0, 1e-3);
            EXPECT_EQ(a.a, 1.0f);
        }
    }
}

TEST_F(TemporalFilterTest, StaticFramesOfDifferentJitterGiveTheWeightedAverageOfTheirTaps) {
    // A detailed picture (colour, distance and normals vary per pixel) seen by one static
    // camera in four jitter layers: every output pixel, the analysis included, is the
    // reference's weighted average of up to 40 samples.
    const Camera camera;
    std::array<Frame, RingSize> frames;
    for (int32_t k = 0; k < RingSize; ++k) {
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) {
                const double wave = std::sin(0.7 * x + 1.3 * y + 0.4 * k);
                frames[k].set(x, y, {0.5 + 0.4 * wave, 0.3 + 0.2 * std::cos(0.5 * x - 0.9 * y), (x % 5) * 0.3},
                              4.0 + 0.05 * x + 0.3 * (y > 9) + 0.001 * k);
                frames[k].setNormal(x, y, normalize(Vec3{0.3 * wave, 0.2 * (x % 3), 1.0}));
            }
        }
        frames[k].set(20, 10, {40.0, 35.0, 30.0}, 4.5);  // a bright sample, damped by the Karis weights
        frames[k].writeCamera(camera);
    }
    const std::array<const Frame*, RingSize> slots = {&frames[0], &frames[1], &frames[2], &frames[3]};
    for (int32_t frameNumber : {3, 6}) {
        SCOPED_TRACE(frameNumber);
        const auto out = run(slots, frameNumber);
        expectMatchesReference(out, referenceFilter(slots, frames[frameNumber % 4], noise_, frameNumber));
    }
}

TEST_F(TemporalFilterTest, CornerPixelsNeverReachTheColour) {
    // Camera values far from the picture's: any of them in a tap would show.
    Camera camera;
    camera.position = {300, -200, 900};
    camera.direction = normalize(Vec3{0.6, 0, -0.8});
    camera.up = {0, 1, 0};
    camera.fov = 100;
    const Vec3 colour{0.2, 0.4, 0.3};
    const Frame frame = flatFrame(colour, 2.0, camera);
    const auto out = run({&frame, &frame, &frame, &frame}, 3);
    const int32_t xs[] = {0, 1, 2, Width - 3, Width - 2, Width - 1};
    const int32_t ys[] = {0, 1, 2, Height - 3, Height - 2, Height - 1};
    for (int32_t y : ys) {
        for (int32_t x : xs) {
            expectColour(out[0], x, y, colour, 1e-5, "near a corner");
            EXPECT_NEAR(test::pixelAt(out[0], Width, x, y).a, 2.0, 1e-5) << "distance at " << x << ", " << y;
        }
    }
}

TEST_F(TemporalFilterTest, FramesWithoutAUsableCameraAddNothing) {
    // Frame 0 is one colour, the older frames another at the same distance: they mix
    // only when the older frame counts.
    const Vec3 current{0.1, 0.2, 0.3}, older{0.9, 0.7, 0.5};
    const Camera camera;
    struct Case {
        int32_t frameNumber;
        int32_t broken;  // 0 none, 1 every older frame's camera is spoiled, 2 the current one's
        int32_t cornerX, cornerY, channel;
        float value;
        bool mixes;
        const char* why;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {3, 0, 0, 0, 0, 0, true, "every frame counts"},
        {0, 0, 0, 0, 0, 0, false, "frames before the first (F - r < 0) take no part"},
        {2, 0, 0, 0, 0, 0, true, "frames 1 and 2 count at F = 2"},
        {3, 1, 0, 0, 3, 0.0f, false, "a cleared corner (alpha 0)"},
        {3, 1, Width - 1, Height - 1, 0, 0.0f, false, "a field of view of 0"},
        {3, 1, Width - 1, Height - 1, 0, 180.0f, false, "a field of view of 180"},
        {3, 1, Width - 1, 0, 2, -0.5f, false, "a direction that is not unit length"},
        {3, 1, 0, Height - 1, 1, 2.0f, false, "an up vector that is not unit length"},
        {3, 1, 0, 0, 1, nan, false, "a NaN position"},
        {3, 1, 0, 0, 0, inf, false, "an infinite position"},
        {3, 2, Width - 1, Height - 1, 0, 0.0f, false, "the current frame without a camera: its own taps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::array<Frame, RingSize> frames;
        for (int32_t slot = 0; slot < RingSize; ++slot) {
            const bool isCurrent = slot == c.frameNumber % RingSize;
            frames[slot] = flatFrame(isCurrent ? current : older, 5.0, camera);
        }
        for (int32_t slot = 0; slot < RingSize; ++slot) {
            const bool isCurrent = slot == c.frameNumber % RingSize;
            if ((c.broken == 1 && !isCurrent) || (c.broken == 2 && isCurrent)) {
                frames[slot].colourDepth[(static_cast<size_t>(c.cornerY) * Width + c.cornerX) * 4 + c.channel] = c.value;
            }
        }
        const std::array<const Frame*, RingSize> slots = {&frames[0], &frames[1], &frames[2], &frames[3]};
        const auto out = run(slots, c.frameNumber);
        ASSERT_TRUE(finite(out[0]) && finite(out[1]));
        const test::Rgba p = test::pixelAt(out[0], Width, 20, 10);
        if (c.mixes) {
            EXPECT_GT(p.r, current.x + 0.1) << "older frames pull the colour towards theirs";
        } else {
            expectColour(out[0], 20, 10, current, 1e-5, "frame 0 alone");
            expectColour(out[0], 0, 0, current, 1e-5, "frame 0 alone");
        }
    }
}

TEST_F(TemporalFilterTest, AFrameThatDisagreesInDistanceIsRejected) {
    // A flat neighbourhood has no distance spread, so older samples pass only when
    // their distance equals the current one to within about 1e-4.
    const Vec3 current{0.1, 0.2, 0.3}, older{0.9, 0.7, 0.5};
    struct Case {
        double distance, olderDistance;
        bool accepted;
        const char* why;
    };
    const Case cases[] = {
        {5.0, 5.0, true, "the same surface"},
        {5.0, 5.5, false, "half a unit behind"},
        {5.0, 4.99, false, "a hundredth in front"},
        {1000.0, 1000.0, true, "the background at the draw distance"},
        {1000.0, 1000.01, false, "just behind the background"},
    };
    const Camera camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Frame now = flatFrame(current, c.distance, camera);
        const Frame before = flatFrame(older, c.olderDistance, camera);
        const auto out = run({&before, &before, &before, &now}, 3);
        const test::Rgba p = test::pixelAt(out[0], Width, 20, 10);
        if (c.accepted) {
            EXPECT_GT(p.r, current.x + 0.1);
            expectMatchesReference(out, referenceFilter({&before, &before, &before, &now}, now, noise_, 3));
        } else {
            expectColour(out[0], 20, 10, current, 1e-5, "frame 0 alone");
        }
    }
}

// Where a row of the output crosses the middle of the two colours' luma, in pixels.
double edgeCrossing(const std::vector<float>& image, int32_t y, double middle) {
    for (int32_t x = 1; x < Width; ++x) {
        const test::Rgba a = test::pixelAt(image, Width, x - 1, y), b = test::pixelAt(image, Width, x, y);
        const double la = luma({a.r, a.g, a.b}), lb = luma({b.r, b.g, b.b});
        if (la < middle && lb >= middle) return x - 0.5 + (middle - la) / (lb - la);
    }
    return -1;
}

TEST_F(TemporalFilterTest, AFrameWhoseCameraMovedIsReprojected) {
    // A step edge on a plane 5 units away. The older cameras slid sideways (and the
    // oldest one also closer), so the edge sits up to 7 pixels elsewhere in their
    // images, and their distances to the plane differ from the current camera's: with
    // reprojection onto the current surface the filtered edge stays where frame 0 has
    // it, as with a static camera.
    const Vec3 dark{0.05, 0.05, 0.05}, bright{0.8, 0.7, 0.6};
    const double edge = 0.07;  // world x of the edge: a fraction of a pixel off the centre
    const double middle = 0.5 * (luma(dark) + luma(bright));
    Camera still;
    std::array<Camera, RingSize> moving = {still, still, still, still};
    moving[2].position = {0.6, 0, 5};      // one frame back
    moving[1].position = {1.2, 0.1, 5};    // two
    moving[0].position = {1.8, 0, 4.6};    // three, and closer
    const int32_t frameNumber = 3;  // slot 3 is the current frame
    std::array<Frame, RingSize> staticFrames, movedFrames;
    for (int32_t slot = 0; slot < RingSize; ++slot) {
        staticFrames[slot] = planeFrame(still, noise_, slot, edge, dark, bright);
        movedFrames[slot] = planeFrame(moving[slot], noise_, slot, edge, dark, bright);
    }
    // The moved frames really do show the edge elsewhere.
    ASSERT_NE(movedFrames[1].at(21, 10, 0), staticFrames[1].at(21, 10, 0));
    const auto stillOut = run({&staticFrames[0], &staticFrames[1], &staticFrames[2], &staticFrames[3]}, frameNumber);
    const auto movedOut = run({&movedFrames[0], &movedFrames[1], &movedFrames[2], &movedFrames[3]}, frameNumber);
    ASSERT_TRUE(finite(movedOut[0]) && finite(movedOut[1]));

    // Frame 0's own edge: x where the plane's x equals `edge`, in pixels.
    const double truth =
        (edge / 5.0 / std::tan(M_PI / 6) / (static_cast<double>(Width) / Height) * 0.5 + 0.5) * Width;
    // Each row samples the edge with other jitter offsets, so single rows scatter by
    // about 0.2 pixel either way; their mean does not move. Frame 0's edge alone would
    // be at `truth`; the Karis weights pull the crossing of the mean luma a little
    // towards the bright side in both cases. Without reprojection the older frames
    // would put the edge 2 to 7 pixels to the left.
    double movedSum = 0, stillSum = 0;
    int32_t rows = 0;
    for (int32_t y = 3; y < Height - 3; ++y, ++rows) {
        SCOPED_TRACE(y);
        const double moved = edgeCrossing(movedOut[0], y, middle);
        const double still = edgeCrossing(stillOut[0], y, middle);
        EXPECT_NEAR(moved, still, 0.4);
        movedSum += moved;
        stillSum += still;
        // Away from the edge the plane keeps its colours.
        expectColour(movedOut[0], 8, y, dark, 1e-4, "left of the edge");
        expectColour(movedOut[0], 40, y, bright, 1e-4, "right of the edge");
    }
    EXPECT_NEAR(movedSum / rows, stillSum / rows, 0.15);
    EXPECT_NEAR(movedSum / rows, truth, 0.5);
    // And pixel for pixel what the reference makes of the reprojected taps.
    expectMatchesReference(movedOut,
                           referenceFilter({&movedFrames[0], &movedFrames[1], &movedFrames[2], &movedFrames[3]},
                                           movedFrames[3], noise_, frameNumber));
}

TEST_F(TemporalFilterTest, OlderFramesOfAMovingCameraAreAcceptedOnTheirOwnDistances) {
    // A camera moving towards a flat wall: each older frame saw the wall 0.2 units
    // further away. Measured from its own camera, as the scene passes store it, the
    // distance matches the current surface point, so the older frames (tinted here to
    // show their share) take part instead of being rejected for the camera's motion.
    const Vec3 tints[RingSize] = {{0.2, 0.2, 0.2}, {0.4, 0.2, 0.2}, {0.6, 0.2, 0.2}, {0.8, 0.2, 0.2}};
    std::array<Frame, RingSize> frames;
    for (int32_t slot = 0; slot < RingSize; ++slot) {
        Camera camera;
        camera.position = {0, 0, 5.0 + 0.2 * (3 - slot)};
        frames[slot] = planeFrame(camera, noise_, slot, -100.0, tints[slot], tints[slot]);
    }
    const auto out = run({&frames[0], &frames[1], &frames[2], &frames[3]}, 3);
    // All four frames have about the same weight sum in the middle of the picture, so
    // the result lies near their Karis-weighted mean, far from frame 0's own 0.8.
    const test::Rgba p = test::pixelAt(out[0], Width, 24, 10);
    EXPECT_LT(p.r, 0.7);
    EXPECT_GT(p.r, 0.3);
    EXPECT_NEAR(p.g, 0.2, 1e-4);
}

TEST_F(TemporalFilterTest, HostilePixelsKeepThePictureFinite) {
    // A lone emitter, a disc of them whose mapped luma rounds to 1, a NaN and an
    // infinite distance (the scene passes keep the distance when they blank a colour),
    // normals of zero length or NaN, and older cameras behind or looking away.
    Camera behind;
    behind.position = {0, 0, -5};
    Camera away;
    away.direction = {0, 0, 1};
    std::array<Frame, RingSize> frames;
    const Camera cameras[RingSize] = {behind, away, Camera{}, Camera{}};
    for (int32_t slot = 0; slot < RingSize; ++slot) {
        frames[slot] = flatFrame({0.3, 0.3, 0.3}, 5.0, cameras[slot]);
        frames[slot].set(10, 10, {3e9, 3e9, 3e9}, 5.0);
        for (int32_t y = 12; y <= 16; ++y) {  // a sun disc: every tap of (38, 14) maps to luma 1
            for (int32_t x = 36; x <= 40; ++x) frames[slot].set(x, y, {3e9, 3e9, 3e9}, 5.0);
        }
        frames[slot].set(30, 5, {0, 0, 0}, std::numeric_limits<double>::quiet_NaN());
        frames[slot].set(31, 5, {0, 0, 0}, std::numeric_limits<double>::infinity());
        frames[slot].setNormal(12, 12, {0, 0, 0});
        frames[slot].normals[(12 * Width + 13) * 4] = std::numeric_limits<float>::quiet_NaN();
    }
    const auto out = run({&frames[0], &frames[1], &frames[2], &frames[3]}, 3);
    EXPECT_TRUE(finite(out[0])) << "out0";
    EXPECT_TRUE(finite(out[1])) << "outAnalysis";
    // The Karis weights damp the single bright sample, but it still shows.
    const test::Rgba emitter = test::pixelAt(out[0], Width, 10, 10);
    EXPECT_GT(emitter.r, 0.4f) << "the emitter still shows";
    EXPECT_GT(test::pixelAt(out[0], Width, 38, 14).r, 1e5f) << "the disc stays very bright";
    // Inside the disc the colour hangs on how 1 - luma rounds just above zero; around it
    // the filter is the reference's.
    expectMatchesReference(out, referenceFilter({&frames[0], &frames[1], &frames[2], &frames[3]}, frames[3], noise_, 3),
                           {34, 10, 42, 18});
}

// A scene pass stand-in: a picture of stripes with an emitter, the normals, and the
// camera in the corner pixels, as the scene programs write them.
constexpr const char* SceneStandIn =
    "#version 430\n"
    "layout(location = 1) uniform vec3 cam_pos;\n"
    "layout(location = 2) uniform vec3 cam_dir;\n"
    "layout(location = 3) uniform vec3 cam_up;\n"
    "layout(location = 4) uniform float cam_fov;\n"
    "layout(location = 5) uniform float frame;\n"
    "layout(location = 0) out vec4 out_colorDepth;\n"
    "layout(location = 1) out vec4 out_normals;\n"
    "void main() {\n"
    "    ivec2 p = ivec2(gl_FragCoord.xy);\n"
    "    ivec2 last = ivec2(47, 19);\n"
    "    if (p == ivec2(0, 0)) { out_colorDepth = vec4(cam_pos, -1.0); return; }\n"
    "    if (p == ivec2(last.x, 0)) { out_colorDepth = vec4(cam_dir, -1.0); return; }\n"
    "    if (p == ivec2(0, last.y)) { out_colorDepth = vec4(cam_up, -1.0); return; }\n"
    "    if (p == last) { out_colorDepth = vec4(cam_fov, 0.0, 0.0, -1.0); return; }\n"
    "    float stripe = float((p.x + int(frame)) / 3 % 2);\n"
    "    vec3 colour = p == ivec2(24, 10) ? vec3(1e8) : vec3(0.1 + 0.8 * stripe, 0.3, 0.2);\n"
    "    out_colorDepth = vec4(colour, 4.0 + 0.01 * float(p.x));\n"
    "    out_normals = vec4(0.0, 0.0, 1.0, 1.0);\n"
    "}\n";

TEST_F(TemporalFilterTest, FirstFramesOfAFreshRingAreFinite) {
    // Four render target nodes as the production's ring: at frame F only slots up to F
    // hold a picture, the rest are as their nodes made them.
    std::array<RenderTargetNode*, RingSize> ring{};
    for (int32_t slot = 0; slot < RingSize; ++slot) {
        Node* node = testing::addNode(*graph_, NodeType::RenderTarget, 4, 3, KindInteger);
        node->outputs[0].kind = KindFramebuffer;
        setIntConstant(node, 0, Width);
        setIntConstant(node, 1, Height);
        setIntConstant(node, 2, 2);
        setIntConstant(node, 3, 0);
        node->execute();
        ring[slot] = static_cast<RenderTargetNode*>(node);
        ASSERT_NE(ring[slot]->target, nullptr);
        for (int32_t t = 0; t < 2; ++t) {
            for (float value : test::readTexture(ring[slot]->target->texture(t))) {
                ASSERT_EQ(value, 0.0f) << "a new ring target starts as zeros, slot " << slot;
            }
        }
    }
    const GLuint scene = test::compileTestProgram(test::fullScreenVertexSource(), SceneStandIn);
    ASSERT_NE(scene, 0u);
    std::array<GLuint, RingSize> colour{};
    for (int32_t slot = 0; slot < RingSize; ++slot) colour[slot] = ring[slot]->target->texture(0);
    for (int32_t frameNumber = 0; frameNumber < RingSize; ++frameNumber) {
        SCOPED_TRACE(frameNumber);
        RenderTarget& target = *ring[frameNumber % RingSize]->target;
        target.begin();
        gl.glUseProgram(scene);
        gl.glUniform3f(1, 0.05f * frameNumber, 0.0f, 5.0f);
        gl.glUniform3f(2, 0.0f, 0.0f, -1.0f);
        gl.glUniform3f(3, 0.0f, 1.0f, 0.0f);
        gl.glUniform1f(4, 60.0f);
        gl.glUniform1f(5, static_cast<float>(frameNumber));
        drawFullScreenTriangle();
        gl.glUseProgram(0);
        target.end();
        const auto out = runOnTextures(colour, target.texture(0), target.texture(1), noiseTexture_, frameNumber);
        EXPECT_TRUE(finite(out[0])) << "out0";
        EXPECT_TRUE(finite(out[1])) << "outAnalysis";
        if (frameNumber == 0) {
            // Nothing older exists yet: the stripes come back as frame 0 has them.
            const test::Rgba p = test::pixelAt(out[0], Width, 10, 5);
            EXPECT_NEAR(p.g, 0.3, 1e-5);
        }
    }
    gl.glDeleteProgram(scene);
}

TEST_F(TemporalFilterTest, ANoiseTextureDeeperThanTheRingMergesOnlyTheRing) {
    // Eight noise layers whose first four equal the four-layer texture: the ring holds
    // four frames, so the picture is the same (no frame is read twice).
    Noise deep = makeNoise(8);
    std::copy(noise_.texels.begin(), noise_.texels.end(), deep.texels.begin());
    const GLuint deepTexture = texture3D(deep);
    std::array<Frame, RingSize> frames;
    for (int32_t slot = 0; slot < RingSize; ++slot) {
        frames[slot] = planeFrame(Camera{}, noise_, slot, 0.07, {0.1, 0.1, 0.1}, {0.9, 0.5, 0.2});
    }
    const std::array<const Frame*, RingSize> slots = {&frames[0], &frames[1], &frames[2], &frames[3]};
    for (int32_t frameNumber : {3, 5}) {
        SCOPED_TRACE(frameNumber);
        const auto four = run(slots, frameNumber);
        const auto eight = run(slots, frameNumber, deepTexture);
        EXPECT_EQ(four[0], eight[0]);
        EXPECT_EQ(four[1], eight[1]);
    }
    glDeleteTextures(1, &deepTexture);
}

TEST_F(TemporalFilterTest, ProgramInterfaceIsAsDeclared) {
    const GLuint program = programName(TemporalProgram);
    static auto getUniformiv = test::glEntry<PFNGLGETUNIFORMIVPROC>("glGetUniformiv");
    struct Sampler {
        const char* name;
        GLenum type;
        GLint unit;
    };
    const Sampler samplers[] = {
        {"in_bluenoise", GL_SAMPLER_3D, 0},         {"in_frame0", GL_SAMPLER_2D, 1},
        {"in_frame1", GL_SAMPLER_2D, 2},            {"in_frame2", GL_SAMPLER_2D, 3},
        {"in_frame3", GL_SAMPLER_2D, 4},            {"in_currentFrameDummy", GL_SAMPLER_2D, 5},
        {"in_currentFrameNormals", GL_SAMPLER_2D, 6},
    };
    GLint count = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    auto typeOf = [&](const char* wanted) -> GLenum {
        for (GLint i = 0; i < count; ++i) {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            gl.glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            if (std::string(name) == wanted) return type;
        }
        return 0;
    };
    for (const Sampler& s : samplers) {
        SCOPED_TRACE(s.name);
        const GLint location = gl.glGetUniformLocation(program, s.name);
        ASSERT_GE(location, 0);
        EXPECT_EQ(typeOf(s.name), s.type);
        GLint unit = -1;
        getUniformiv(program, location, &unit);
        EXPECT_EQ(unit, s.unit);
    }
    EXPECT_EQ(gl.glGetUniformLocation(program, "pixelSize"), 1000);
    EXPECT_EQ(typeOf("pixelSize"), static_cast<GLenum>(GL_FLOAT_VEC2));
    EXPECT_EQ(gl.glGetUniformLocation(program, "frameindex"), 300);
    EXPECT_EQ(typeOf("frameindex"), static_cast<GLenum>(GL_FLOAT));
    // A freshly linked program holds the source's default (the shared one may have run).
    const GLuint fresh = test::compileTestProgram(test::fullScreenVertexSource(), glsl::program17Fragment);
    ASSERT_NE(fresh, 0u);
    EXPECT_EQ(test::uniformFloats(fresh, 300, 1)[0], 0.0f);
    gl.glDeleteProgram(fresh);
}

TEST_F(TemporalFilterTest, ReverseKarisMappingUndoesTheMappingAndStaysFiniteAtLumaOne) {
    // The program's own functions, driven by a main of the test's: out0 = reverse(c),
    // outAnalysis = reverse(mapping(c)).
    std::string source = glsl::program17Fragment;
    const size_t main = source.find("void main()");
    ASSERT_NE(main, std::string::npos);
    source.replace(main, 11, "void filterMain()");
    source +=
        "layout(location = 7) uniform vec3 probe;\n"
        "void main() {\n"
        "    out0 = vec4(reverseKarisMapping(probe), 1.0);\n"
        "    outAnalysis = vec4(reverseKarisMapping(karisMapping(probe)), 1.0);\n"
        "}\n";
    const GLuint program = test::compileTestProgram(test::fullScreenVertexSource(), source.c_str());
    ASSERT_NE(program, 0u);
    struct Case {
        Vec3 probe;
        double reversed;  // expected red of reverse(probe); 0: only finite and above 1e6
        const char* why;
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, 1.0, "luma 0.5: x / 0.5"},
        {{0.2, 0.1, 0.0}, 0.2 / (1 - (0.2 * 0.2126 + 0.1 * 0.7152)), "a colour"},
        {{1, 1, 1}, 0, "luma 1, as the sun disc's mapped colour: at most x / 1e-7"},
        {{3, 3, 3}, 0, "luma above 1 (rounding only): still positive and finite"},
        {{3, 2, 1}, 0, "round trip"},
        {{4000, 1000, 20}, 0, "round trip of an emitter"},
    };
    RenderTarget target(1, 1, 2, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        target.begin();
        gl.glUseProgram(program);
        gl.glUniform3f(7, static_cast<float>(c.probe.x), static_cast<float>(c.probe.y), static_cast<float>(c.probe.z));
        drawFullScreenTriangle();
        gl.glUseProgram(0);
        target.end();
        const test::Rgba reversed = test::pixelAt(test::readTexture(target.texture(0)), 1, 0, 0);
        const test::Rgba roundTrip = test::pixelAt(test::readTexture(target.texture(1)), 1, 0, 0);
        ASSERT_TRUE(std::isfinite(reversed.r) && std::isfinite(roundTrip.r));
        if (c.reversed > 0) {
            EXPECT_NEAR(reversed.r, c.reversed, 1e-5 * c.reversed);
        } else if (luma(c.probe) >= 1) {
            EXPECT_GT(reversed.r, 1e6f);
        }
        EXPECT_NEAR(roundTrip.r, c.probe.x, 1e-4 * c.probe.x);
        EXPECT_NEAR(roundTrip.g, c.probe.y, 1e-4 * std::max(c.probe.y, 1e-3));
        EXPECT_NEAR(roundTrip.b, c.probe.z, 1e-4 * std::max(c.probe.z, 1e-3) + 1e-6);
    }
    gl.glDeleteProgram(program);
}

}  // namespace
}  // namespace vantrel

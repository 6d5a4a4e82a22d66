// Programs 10 (occlusion estimate), 2 (filter) and 9 (apply), on G-buffers made on the
// CPU from planes seen by a camera at the origin looking down -z (60 degrees).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/RenderTarget.h"
#include "render/ShaderPassNode.h"
#include "tests/graph/GraphFixture.h"
#include "tests/render/PostPassSupport.h"

namespace vantrel {
namespace {

using testing::setConstant;
using testing::setIntConstant;

// Colour (grey, distance in alpha) and normals of a scene of planes.
struct GBuffer {
    int32_t width, height;
    std::vector<float> colours, normals;
};

// The estimate reads texel g of the G-buffer along the ray through g / 2 pixels of its
// own half-size picture (aoWidth x aoHeight); the distances here follow those rays, so a
// plane is reconstructed exactly. `corner` adds the wall x = 1 facing the camera's left.
GBuffer planes(int32_t aoWidth, int32_t aoHeight, int32_t width, int32_t height, bool corner) {
    GBuffer g{width, height, {}, {}};
    const double tanHalf = std::tan(0.5 * 3.1415 * 60.0 / 180.0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double sx = (x / (2.0 * aoWidth) - 0.5) * aoWidth / aoHeight, sy = y / (2.0 * aoHeight) - 0.5;
            const double dz = -0.5 / tanHalf, length = std::sqrt(sx * sx + sy * sy + dz * dz);
            double t = 5.0 / (-dz / length);  // the back plane z = -5
            float normal[3] = {0, 0, 1};
            if (corner && sx > 0 && 1.0 / (sx / length) < t) {
                t = 1.0 / (sx / length);
                normal[0] = -1, normal[2] = 0;
            }
            g.colours.insert(g.colours.end(), {0.5f, 0.5f, 0.5f, static_cast<float>(t)});
            g.normals.insert(g.normals.end(), {normal[0], normal[1], normal[2], 1});
        }
    }
    return g;
}

class AmbientOcclusionTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::programGraph();
        graph_ = new DemoGraph;
        test::copyProgramUniforms(*graph_);
    }
    void TearDown() override {
        delete graph_;
        test::quietTextureUnits();
    }

    // Program 10 as the production runs it, in a pass node at the estimate's size.
    ShaderPassNode& estimate(int32_t width, int32_t height, GLuint colours, GLuint normals, float radius,
                             float screenspace, float strength = 1.0f) {
        Node* node = testing::addNode(*graph_, NodeType::ShaderPass, 23, 1, KindTexture2D);
        setIntConstant(node, 0, 10, KindProgram);
        setIntConstant(node, 1, width);
        setIntConstant(node, 2, height);
        setIntConstant(node, 3, static_cast<int32_t>(colours), KindTexture2D);
        setIntConstant(node, 4, static_cast<int32_t>(normals), KindTexture2D);
        const float values[] = {0, 0, 0, 0, 0, -1, 0, 1, 0, 60, 1000, 0, 100, radius, screenspace, strength, 7, 11};
        for (int32_t i = 0; i < 18; ++i) setConstant(node, 5 + i, values[i]);
        return static_cast<ShaderPassNode&>(*node);
    }

    test::PassResult run(ShaderPassNode& node) {
        node.execute();
        test::PassResult result{node.target->width(), node.target->height(), {}};
        result.outputs.push_back(test::readTexture(node.target->texture(0)));
        return result;
    }

    DemoGraph* graph_ = nullptr;
};

TEST_F(AmbientOcclusionTest, StrengthZeroGivesWhite) {
    const GBuffer g = planes(16, 8, 32, 16, true);
    const test::FloatPicture colours(32, 16, g.colours), normals(32, 16, g.normals);
    const test::PassResult result = run(estimate(16, 8, colours.texture(), normals.texture(), 0.1f, 0, 0));
    for (float v : result.outputs[0]) ASSERT_EQ(v, 1.0f);
}

TEST_F(AmbientOcclusionTest, FlatPlaneIsUnoccludedAndAnInnerCornerIsOccluded) {
    // 11 steps make a radius of at least 22 pixels; steps past the border read the edge
    // texel along their own ray, which darkens the border band, so the plane is checked
    // where every step stays inside, and the corner against the plane alone.
    constexpr int32_t AoWidth = 64, AoHeight = 50;
    const GBuffer flat = planes(AoWidth, AoHeight, 2 * AoWidth, 2 * AoHeight, false);
    const test::FloatPicture colours(2 * AoWidth, 2 * AoHeight, flat.colours);
    const test::FloatPicture normals(2 * AoWidth, 2 * AoHeight, flat.normals);
    const test::PassResult open = run(estimate(AoWidth, AoHeight, colours.texture(), normals.texture(), 0.1f, 0));
    for (int32_t y = 24; y <= 25; ++y) {
        for (int32_t x = 24; x < 40; ++x) ASSERT_NEAR(open.at(x, y).r, 1.0f, 1e-4f) << "flat plane at " << x << ", " << y;
    }
    const GBuffer corner = planes(AoWidth, AoHeight, 2 * AoWidth, 2 * AoHeight, true);
    const test::FloatPicture cornerColours(2 * AoWidth, 2 * AoHeight, corner.colours);
    const test::FloatPicture cornerNormals(2 * AoWidth, 2 * AoHeight, corner.normals);
    const test::PassResult shut =
        run(estimate(AoWidth, AoHeight, cornerColours.texture(), cornerNormals.texture(), 0.1f, 0));
    // The edge x = 1, z = -5 lies 0.866 / 5 = 0.173 heights right of the centre, at
    // column 40.7: the back plane just left of it is occluded by the wall.
    for (int32_t y = 20; y < 30; ++y) {
        EXPECT_LT(shut.at(39, y).r, open.at(39, y).r - 0.1f) << "beside the corner, row " << y;
        EXPECT_EQ(shut.at(10, y).r, open.at(10, y).r) << "out of the corner's reach, row " << y;
        for (int32_t x = 0; x < AoWidth; ++x) ASSERT_TRUE(test::isFinite(shut.at(x, y)));
    }
}

TEST_F(AmbientOcclusionTest, LongStepsStayInsideAnOddSizedBuffer) {
    // Orthographic, one distance everywhere: every reconstructed point lies on the plane,
    // the edge texel read for a step past the border included, so any occlusion would
    // come from a read outside a level (a zero distance: a point at the camera). A radius
    // of 500 pixels is cut to the width, 160: steps reach 115 pixels, and the jittered
    // texel of the top row is row 25, past the 320 x 25 buffer. A render target's texture
    // has no mip chain to sample, so the long steps are clamped to level 0.
    const test::FloatPicture colours(320, 25, test::Rgba{0.5f, 0.5f, 0.5f, 5.0f});
    const test::FloatPicture normals(320, 25, test::Rgba{0, 0, 1, 1});
    ShaderPassNode& node = estimate(160, 13, colours.texture(), normals.texture(), 500, 1);
    setConstant(&node, 16, 1.0f);  // main_marcher_orthoPerspective
    const test::PassResult result = run(node);
    for (int32_t y = 0; y < 13; ++y) {
        for (int32_t x = 0; x < 160; ++x) ASSERT_NEAR(result.at(x, y).r, 1.0f, 1e-4f) << x << ", " << y;
    }
}

TEST_F(AmbientOcclusionTest, DegenerateDistancesAndNormalsGiveFiniteVisibility) {
    struct Case {
        float distance;
        float normal;
        bool white;
        const char* why;
    };
    const Case cases[] = {
        {0.0f, 1, true, "zero distance"},
        {-3.0f, 1, true, "negative distance"},
        {1e-30f, 1, false, "a tiny distance: the radius is cut to the picture"},
        {5.0f, 0, true, "zero normals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const test::FloatPicture colours(32, 16, test::Rgba{0.5f, 0.5f, 0.5f, c.distance});
        const test::FloatPicture normals(32, 16, test::Rgba{0, 0, c.normal, 1});
        const test::PassResult result = run(estimate(16, 8, colours.texture(), normals.texture(), 0.1f, 0));
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const test::Rgba p = result.at(x, y);
                ASSERT_TRUE(test::isFinite(p)) << x << ", " << y;
                ASSERT_GE(p.r, 0.0f);
                ASSERT_LE(p.r, 1.0f);
                if (c.white) {
                    ASSERT_EQ(p.r, 1.0f) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(AmbientOcclusionTest, FilterKeepsToTheSurfaceAndGivesWhiteWithoutOne) {
    // A flat surface at distance 4 with visibility 0.3, except a column of sky (zero
    // normals) at x = 5, which reads visibility 0 in the estimate.
    constexpr int32_t Width = 12, Height = 6;
    std::vector<float> estimateRgba, colourRgba, normalRgba;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) estimateRgba.insert(estimateRgba.end(), {x == 5 ? 0.0f : 0.3f, 0, 0, 1});
    }
    for (int32_t y = 0; y < 2 * Height; ++y) {
        for (int32_t x = 0; x < 2 * Width; ++x) {
            colourRgba.insert(colourRgba.end(), {0.5f, 0.5f, 0.5f, 4.0f});
            normalRgba.insert(normalRgba.end(), {0, 0, x / 2 == 5 ? 0.0f : 1.0f, 1});
        }
    }
    const test::FloatPicture estimated(Width, Height, estimateRgba);
    const test::FloatPicture colours(2 * Width, 2 * Height, colourRgba), normals(2 * Width, 2 * Height, normalRgba);
    for (float strength : {1.0f, 0.0f}) {
        SCOPED_TRACE(strength);
        const test::PassResult result = test::runPostProgram(
            2, Width, Height, 1, {{0, estimated.texture()}, {1, colours.texture()}, {2, normals.texture()}},
            [&] { test::setUniform(13, strength); });
        for (int32_t y = 0; y < Height; ++y) {
            for (int32_t x = 0; x < Width; ++x) {
                const test::Rgba p = result.at(x, y);
                // Borders included: taps outside the picture are left out, and the sky
                // column's taps have no normal.
                const float expected = (strength <= 0 || x == 5) ? 1.0f : 0.3f;
                ASSERT_NEAR(p.r, expected, 1e-6f) << x << ", " << y;
                ASSERT_EQ(p.r, p.g);
                ASSERT_EQ(p.a, 1.0f);
            }
        }
    }
}

TEST_F(AmbientOcclusionTest, ApplyDarkensByTheShapedVisibility) {
    struct Case {
        float visibility, falloff, strength, factor;
        const char* why;
    };
    const Case cases[] = {
        {0.0f, 2, 0.95f, 0.05f, "fully occluded keeps 5 %"},
        {0.5f, 2, 0.95f, 1 - 0.95f * 0.75f, "half visible, squared"},
        {1.0f, 2, 0.95f, 1.0f, "visible"},
        {1.7f, 2, 0.95f, 1.0f, "visibility above 1 counts as 1"},
        {0.25f, 6.043f, 0.863f, 1 - 0.863f * (1 - std::pow(0.25f, 6.043f)), "the production's setting"},
        {0.0f, 0, 0.95f, 1.0f, "falloff 0: 0^0 taken as 1, not NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const test::FloatPicture colour(4, 2, test::Rgba{0.8f, 0.4f, 2.0f, 7.0f});
        const test::FloatPicture visibility(4, 2, test::Rgba{c.visibility, 0, 0, 1});
        const test::PassResult result =
            test::runPostProgram(9, 4, 2, 1, {{0, colour.texture()}, {1, visibility.texture()}}, [&] {
                test::setUniform(200, c.falloff);
                test::setUniform(201, c.strength);
            });
        const test::Rgba p = result.at(1, 1);
        EXPECT_NEAR(p.r, 0.8f * c.factor, 1e-6f);
        EXPECT_NEAR(p.g, 0.4f * c.factor, 1e-6f);
        EXPECT_NEAR(p.b, 2.0f * c.factor, 1e-6f);
        EXPECT_EQ(p.a, 7.0f) << "the distance passes through";
    }
}

}  // namespace
}  // namespace vantrel

#include <gtest/gtest.h>

#include <stdexcept>

#include "warp/LocalSpline.h"
#include "warp/WarpMathError.h"

namespace zevir {
namespace {

TEST(LocalSpline, ThreeKnotArchHasTheLocalSolveCoefficients)
{
    const float t[] = {0, 1, 2};
    const float v[] = {0, 1, 0};
    LocalSpline spline;
    spline.Fit(t, v, 3);
    ASSERT_EQ(spline.segmentCount(), 2);

    const SplineSegment& s0 = spline.segment(0);
    const SplineSegment& s1 = spline.segment(1);
    EXPECT_FLOAT_EQ(s0.a, 0.0f);
    EXPECT_FLOAT_EQ(s0.b, 9.0f / 7);
    EXPECT_FLOAT_EQ(s0.c, 3.0f / 7);
    EXPECT_FLOAT_EQ(s0.d, -5.0f / 7);
    EXPECT_FLOAT_EQ(s1.a, 1.0f);
    EXPECT_NEAR(s1.b, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(s1.c, -12.0f / 7);
    EXPECT_FLOAT_EQ(s1.d, 5.0f / 7);
    // The end coefficient c[2] is not zero: d of the last segment is (c[2] - c[1]) / 3.
    EXPECT_FLOAT_EQ(s1.c + 3 * s1.d, 3.0f / 7);

    // Each segment ends on the next knot.
    EXPECT_NEAR(spline.Evaluate(0, 1.0), 1.0f, 1e-6);
    EXPECT_NEAR(spline.Evaluate(1, 1.0), 0.0f, 1e-6);
}

TEST(LocalSpline, StraightLinesHaveNoCurvatureAndExtrapolateExactly)
{
    struct Line {
        std::vector<float> knots;
        float slope;
        float offset;
    };
    const Line lines[] = {
        {{0, 3, 4, 10, 12}, 2.5f, 1.0f},
        {{-40, -8, 0, 64, 65, 200}, -0.75f, 30.0f},
        {{0, 120, 240, 360, 480, 600, 720, 840, 960, 1080, 1200, 1320, 1440, 1560, 1680, 1800,
          1920},
         0.0f,
         540.0f},
        {{0, 67, 135, 202, 270, 337, 405, 472, 540, 607, 675, 742, 810, 877, 945, 1012, 1080},
         1.0f,
         -200.0f},
    };
    for (const Line& line : lines) {
        const int n = static_cast<int>(line.knots.size());
        std::vector<float> values;
        for (float t : line.knots)
            values.push_back(line.slope * t + line.offset);
        LocalSpline spline;
        spline.Fit(line.knots.data(), values.data(), n);
        for (int s = 0; s < n - 1; ++s) {
            SCOPED_TRACE(testing::Message() << "segment " << s << " of " << n << " knots");
            EXPECT_EQ(spline.segment(s).c, 0.0f);
            EXPECT_EQ(spline.segment(s).d, 0.0f);
            EXPECT_EQ(spline.segment(s).b, line.slope);
        }
        // Inside, on a knot and far outside on both ends.
        const float t0 = line.knots.front();
        const float tl = line.knots[n - 2];
        for (double u : {-50.0, -1.0, 0.0, 0.5, 1.0})
            EXPECT_EQ(spline.Evaluate(0, u), line.slope * float(t0 + u) + line.offset);
        for (double u : {0.0, 2.0, 100.0, 1000.0})
            EXPECT_EQ(spline.Evaluate(n - 2, u), line.slope * float(tl + u) + line.offset);
    }
}

TEST(LocalSpline, SegmentSearchTakesTheFirstSegmentEndingBeyondThePosition)
{
    float t[17];
    for (int k = 0; k < 17; ++k)
        t[k] = 100.0f * k;
    const struct {
        double p;
        int segment;
    } cases[] = {
        {-500, 0},  {0, 0},     {99.5, 0},  {100, 1},   {150, 1},
        {1499, 14}, {1500, 15}, {1600, 15}, {9999, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalSpline::FindSegment(t, c.p), c.segment) << "p = " << c.p;
}

TEST(LocalSpline, CursorAgreesWithTheFullSearchForRisingPositions)
{
    float rising[17], folded[17], flat[17];
    for (int k = 0; k < 17; ++k) {
        rising[k] = 7.0f * k * k - 30.0f;
        folded[k] = (k == 9) ? 5.0f : 40.0f * k; // one knot doubles back
        flat[k] = (k < 4) ? 0.0f : 25.0f * k;    // equal knots at the start
    }
    for (const float* t : {rising, folded, flat}) {
        SegmentCursor cursor(t);
        for (double p = -60; p < 2000; p += 3.5)
            ASSERT_EQ(cursor.Find(p), LocalSpline::FindSegment(t, p)) << p;
    }
}

TEST(LocalSpline, EqualNeighbouringKnotsAreAnArithmeticFault)
{
    const float t[] = {0, 10, 10, 30};
    const float v[] = {1, 2, 3, 4};
    LocalSpline spline;
    try {
        spline.Fit(t, v, 4);
        FAIL() << "equal knots were accepted";
    } catch (const WarpMathError& e) {
        EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos) << e.what();
    }
}

TEST(LocalSpline, RejectsAKnotCountOutsideItsStorage)
{
    const float t[18] = {};
    LocalSpline spline;
    EXPECT_THROW(spline.Fit(t, t, 1), std::invalid_argument);
    EXPECT_THROW(spline.Fit(t, t, 18), std::invalid_argument);
}

} // namespace
} // namespace zevir

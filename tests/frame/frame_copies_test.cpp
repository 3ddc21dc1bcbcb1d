// Where the wedge's copies land on the screen: a small marker drawn by a test effect must show up
// exactly at the turned and mirrored places of its copies, clipped to the wedge, and nowhere else.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "scene/effect.h"
#include "support/frame_capture.h"

namespace {

constexpr int side = 256;                // view, pixels
constexpr double eyeDistance = 5.5;      // camera on +z, 90-degree field of view
constexpr double markerHalfSize = 0.12;  // scene units
constexpr double markerRadius = 2.5;     // scene units from the apex

// A small red square at a fixed point of the wedge copy's frame.
class MarkerEffect : public Effect {
  public:
    MarkerEffect(Scene* scene, double x, double y, bool clips, bool mirrors)
        : Effect(scene), x(x), y(y), clips(clips), mirrors(mirrors) {}

    void render() override {
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex3d(x - markerHalfSize, y - markerHalfSize, 0.0);
        glVertex3d(x + markerHalfSize, y - markerHalfSize, 0.0);
        glVertex3d(x + markerHalfSize, y + markerHalfSize, 0.0);
        glVertex3d(x - markerHalfSize, y + markerHalfSize, 0.0);
        glEnd();
    }
    bool clipsToWedge() override { return clips; }
    bool allowsMirrors() override { return mirrors; }

    double x;      // marker centre, scene units
    double y;      // scene units
    bool clips;    // answer of clipsToWedge
    bool mirrors;  // answer of allowsMirrors
};

struct Point {
    double x;
    double y;
};

Point turned(Point p, double degrees) {
    double r = degrees * M_PI / 180.0;
    return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

// The places of a point's copies: the direct one of each pair, then its mirror image in x,
// both turned by the pair's angle.
std::vector<Point> copyPlaces(Point p, const Symmetry& symmetry, bool mirrors) {
    std::vector<Point> places;
    for (int i = 0; i < symmetry.wedgeCount; i += 2) {
        double turn = i * double(symmetry.wedgeAngle);
        places.push_back(turned(p, turn));
        if (!mirrors) {
            break;
        }
        places.push_back(turned({-p.x, p.y}, turn));
    }
    return places;
}

bool isMarker(const std::vector<std::uint8_t>& rgb, int column, int row) {
    const std::uint8_t* pixel = &rgb[(std::size_t(row) * side + std::size_t(column)) * 3];
    return pixel[0] > 200 && pixel[1] < 40 && pixel[2] < 40;
}

// The separate marker blobs on the screen, by flood fill over 4-neighbours.
int markerBlobs(const std::vector<std::uint8_t>& rgb) {
    std::vector<bool> seen(std::size_t(side) * side, false);
    std::vector<int> stack;
    int blobs = 0;
    for (int start = 0; start < side * side; ++start) {
        if (seen[std::size_t(start)] || !isMarker(rgb, start % side, start / side)) {
            continue;
        }
        ++blobs;
        stack.push_back(start);
        seen[std::size_t(start)] = true;
        while (!stack.empty()) {
            int at = stack.back();
            stack.pop_back();
            const int column = at % side;
            const int row = at / side;
            const int neighbours[4][2] = {
                {column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
            for (const auto& n : neighbours) {
                if (n[0] < 0 || n[0] >= side || n[1] < 0 || n[1] >= side) {
                    continue;
                }
                const int next = n[1] * side + n[0];
                if (!seen[std::size_t(next)] && isMarker(rgb, n[0], n[1])) {
                    seen[std::size_t(next)] = true;
                    stack.push_back(next);
                }
            }
        }
    }
    return blobs;
}

// Whether the marker shows at a point of the plane z = 0 (square view: one scale for x and y).
bool markerAt(const std::vector<std::uint8_t>& rgb, Point p) {
    double pixelsPerUnit = side / 2.0 / eyeDistance;
    int column = int(std::floor(side / 2.0 + p.x * pixelsPerUnit));
    int row = int(std::floor(side / 2.0 - p.y * pixelsPerUnit));
    return isMarker(rgb, column, row);
}

Point atDirection(double degrees) {
    double r = degrees * M_PI / 180.0;
    return {markerRadius * std::cos(r), markerRadius * std::sin(r)};
}

class FrameCopiesTest : public FrameTest {};

TEST_F(FrameCopiesTest, EachCopyOfTheWedgeShowsTheMarkerAtItsTurnedAndMirroredPlace) {
    struct Case {
        const char* name;
        bool inWedge;      // marker inside the wedge, else straight up, outside it
        bool clips;        // clipsToWedge answer
        bool allows;       // allowsMirrors answer
        unsigned request;  // draw request
        int shown;         // copies expected on screen; -1: one per wedge
    };
    const Case cases[] = {
        {"clipped, inside the wedge", true, true, true, mirrorsRequested, -1},
        {"clipped, outside the wedge", false, true, true, mirrorsRequested, 0},
        {"unclipped, outside the wedge", false, false, true, mirrorsRequested, -1},
        {"no mirrors asked", false, true, true, 0u, 1},
        {"effect allows no mirrors", false, true, false, mirrorsRequested, 1},
    };
    makeScene(side, side);
    std::vector<std::uint8_t> rgb;
    for (const Case& c : cases) {
        for (int entry : {0, 3, 6}) {
            SCOPED_TRACE(std::string(c.name) + ", entry " + std::to_string(entry));
            const Symmetry& symmetry = scene->symmetries[entry];
            // Off the wedge's middle, so that a copy and its mirror image differ.
            Point marker =
                c.inWedge ? atDirection(270.0 + 0.3 * symmetry.wedgeAngle) : atDirection(100.0);
            scene->effect =
                std::make_unique<MarkerEffect>(scene.get(), marker.x, marker.y, c.clips, c.allows);
            scene->selectSymmetry(entry, false);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            drawAt(3.0, c.request);
            readFrame(side, side, rgb);

            const int shown = c.shown < 0 ? symmetry.wedgeCount : c.shown;
            EXPECT_EQ(markerBlobs(rgb), shown);
            if (shown > 0) {
                std::vector<Point> places = copyPlaces(marker, symmetry, shown > 1);
                ASSERT_EQ(int(places.size()), shown);
                for (std::size_t k = 0; k < places.size(); ++k) {
                    EXPECT_TRUE(markerAt(rgb, places[k])) << "copy " << k;
                }
            }
        }
    }
}

TEST_F(FrameCopiesTest, APlainEffectShowsOnlyTheClearColour) {
    makeScene(side, side);
    scene->effect = std::make_unique<Effect>(scene.get());
    EXPECT_TRUE(scene->effect->clipsToWedge());
    EXPECT_TRUE(scene->effect->allowsMirrors());
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    std::vector<std::uint8_t> rgb;
    for (double seconds : {1.0, 45.0}) {
        drawAt(seconds);
        readFrame(side, side, rgb);
        int others = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            bool clear = std::abs(rgb[i] - 64) <= 1 && std::abs(rgb[i + 1] - 128) <= 1 &&
                         std::abs(rgb[i + 2] - 191) <= 1;
            others += clear ? 0 : 1;
        }
        EXPECT_EQ(others, 0) << "at " << seconds << " s";
    }
}

}  // namespace

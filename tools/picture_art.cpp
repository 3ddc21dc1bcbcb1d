#include "tools/picture_art.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double tau = 2.0 * pi;

struct Colour {
    double r, g, b;
};

Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
Colour mix(Colour a, Colour b, double t) {
    return a * (1.0 - t) + b * t;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double fract(double v) {
    return v - std::floor(v);
}
double smoothstep(double edge0, double edge1, double v) {
    double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}
// The shortest signed way from b to a around the unit torus, in [-0.5, 0.5].
double wrap(double a) {
    return a - std::round(a);
}

// A smooth cyclic palette: t and t + 1 give the same colour.
Colour palette(double t, Colour base, Colour swing, Colour phase) {
    return {base.r + swing.r * std::cos(tau * (t + phase.r)),
            base.g + swing.g * std::cos(tau * (t + phase.g)),
            base.b + swing.b * std::cos(tau * (t + phase.b))};
}

// Log-polar coordinates around a point: a lattice in (u, v) is a ring of cells that shrink towards
// the point without end, each cell the same shape at every scale. `count` cells around; `shear`
// turns the rings into spirals.
struct LogPolarCell {
    double u, v;    // lattice coordinates
    double cu, cv;  // place inside the cell, -0.5 to 0.5
    double ring;    // which ring, growing outwards
    double spoke;   // which cell around the ring
};

LogPolarCell logPolarCell(double dx, double dy, int count, double shear) {
    double r = std::max(std::hypot(dx, dy), 1e-12);
    double cell = tau / count;
    LogPolarCell c;
    c.u = std::log(r) / cell;
    c.v = std::atan2(dy, dx) / cell + shear * c.u;
    c.cu = fract(c.u) - 0.5;
    c.cv = fract(c.v) - 0.5;
    c.ring = std::floor(c.u);
    c.spoke = std::fmod(std::floor(c.v) + 1000.0 * count, double(count));
    return c;
}

// Periodic marbled silk: cosines of whole frequencies, warped by other such cosines.
double silk(double x, double y) {
    double wx = x + 0.045 * std::sin(tau * (2.0 * y + 0.3 * std::cos(tau * 3.0 * x)));
    double wy = y + 0.045 * std::sin(tau * (3.0 * x - 0.4 * std::sin(tau * 2.0 * y)));
    double a = std::sin(tau * (3.0 * wx + 2.0 * wy) + 1.7 * std::sin(tau * (5.0 * wx - 2.0 * wy)));
    double b = std::cos(tau * (4.0 * wy - wx) + 1.3 * std::cos(tau * (7.0 * wx + 3.0 * wy)));
    return 0.5 + 0.25 * a + 0.25 * b;
}

// A jewelled iris of radius `radius` around (dx, dy): rings of gems shrinking into a glowing core.
// Returns the colour and sets `weight` to its coverage.
Colour iris(double dx, double dy, double radius, double hue, double& weight) {
    double r = std::hypot(dx, dy);
    weight = 1.0 - smoothstep(radius * 0.93, radius, r);
    if (weight <= 0.0) {
        return {0, 0, 0};
    }
    LogPolarCell c = logPolarCell(dx, dy, 14, 0.5);
    double d = std::hypot(c.cu, c.cv);
    // Gems: domed, coloured by ring, with a highlight towards the upper left.
    Colour gemColour = palette(hue + c.ring * 0.11 + (int(c.spoke) % 2) * 0.07, {0.55, 0.45, 0.5},
                               {0.45, 0.4, 0.45}, {0.0, 0.33, 0.67});
    double dome = std::sqrt(clamp01(1.0 - (d / 0.4) * (d / 0.4)));
    double light = 0.35 + 0.65 * dome +
                   0.8 * std::pow(clamp01(1.0 - std::hypot(c.cu + 0.12, c.cv + 0.12) / 0.16), 3.0);
    double gem = smoothstep(0.42, 0.36, d);
    // Between the gems, gold filigree along the cell edges and a dark lacquer.
    double edge = std::min(0.5 - std::fabs(c.cu), 0.5 - std::fabs(c.cv));
    double gold = smoothstep(0.07, 0.0, edge) * (1.0 - gem);
    Colour lacquer = {0.03, 0.02, 0.08};
    Colour colour = mix(lacquer, gemColour * light, gem);
    colour = mix(colour, Colour{1.0, 0.78, 0.32} * (0.7 + 0.3 * std::cos(tau * c.u)), gold);
    // A dark limbal band closed by a gold rim, and a core that glows white-gold where the gems
    // grow too small to see: the first thing a tile shows, magnified.
    double limbus = smoothstep(radius * 0.72, radius * 0.84, r);
    colour = mix(colour, Colour{0.02, 0.04, 0.16}, 0.85 * limbus);
    double rim = std::exp(-std::pow((r - radius * 0.9) / (radius * 0.018), 2.0));
    colour = mix(colour, Colour{1.0, 0.82, 0.4}, rim);
    double core = std::exp(-r / (radius * 0.012));
    colour = mix(colour, Colour{1.0, 0.95, 0.78}, core);
    return colour;
}

Colour eyeAt(double x, double y) {
    double s = silk(x, y);
    Colour colour = mix(Colour{0.05, 0.03, 0.16}, Colour{0.42, 0.08, 0.2}, smoothstep(0.2, 0.8, s));
    // Fine gold threads following the silk's folds, at whole frequencies so that the edges meet.
    double threads = std::pow(0.5 + 0.5 * std::sin(tau * 6.0 * s), 24.0);
    double weave = 0.5 + 0.5 * std::sin(tau * 64.0 * x) * std::sin(tau * 64.0 * y);
    colour = colour * (0.85 + 0.15 * weave) + Colour{0.55, 0.38, 0.12} * threads;
    // A small iris on each corner and one on each edge's middle: the repeated grid alternates.
    struct Motif {
        double cx, cy, radius, hue;
    };
    const Motif motifs[] = {
        {0.5, 0.5, 0.42, 0.0},
        {0.0, 0.0, 0.17, 0.45},
        {0.5, 0.0, 0.075, 0.7},
        {0.0, 0.5, 0.075, 0.7},
    };
    for (const Motif& m : motifs) {
        double weight = 0.0;
        Colour c = iris(wrap(x - m.cx), wrap(y - m.cy), m.radius, m.hue, weight);
        colour = mix(colour, c, weight);
    }
    return colour;
}

// Thin bright lines of log spirals turning both ways: lace whose holes are the same shape at every
// scale, closing into the centre.
double spiralLace(double dx, double dy, int count) {
    LogPolarCell a = logPolarCell(dx, dy, count, 1.0);
    LogPolarCell b = logPolarCell(dx, dy, count, -1.0);
    double lineA = smoothstep(0.09, 0.02, 0.5 - std::fabs(a.cv));
    double lineB = smoothstep(0.09, 0.02, 0.5 - std::fabs(b.cv));
    double ring = smoothstep(0.07, 0.015, 0.5 - std::fabs(a.cu));
    // A dot in every hole.
    LogPolarCell h = logPolarCell(dx, dy, count, 0.0);
    double dot = smoothstep(0.16, 0.08, std::hypot(h.cu, fract(h.v + 0.5) - 0.5));
    return std::max({lineA, lineB, 0.6 * ring, 0.85 * dot});
}

// Rings of radius `radius` around every point of a lattice of period `period` (a whole fraction
// of 1, so the pattern repeats with the picture).
double ringLattice(double x, double y, double period, double radius, double width) {
    double best = 0.0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            double cx = (std::floor(x / period) + i + 0.5) * period;
            double cy = (std::floor(y / period) + j + 0.5) * period;
            double d = std::fabs(std::hypot(x - cx, y - cy) - radius);
            best = std::max(best, smoothstep(width, 0.0, d));
        }
    }
    return best;
}

double laceAt(double x, double y) {
    double dx = wrap(x - 0.5), dy = wrap(y - 0.5);
    double r = std::hypot(dx, dy);
    double rosette = spiralLace(dx, dy, 24) * (1.0 - smoothstep(0.36, 0.44, r));
    double border = std::exp(-std::pow((r - 0.4) / 0.006, 2.0));
    double field = 0.8 * ringLattice(x, y, 0.25, 0.125, 0.004);
    field = std::max(field, 0.5 * ringLattice(x + 0.0625, y + 0.0625, 0.125, 0.0625, 0.0025));
    field *= smoothstep(0.38, 0.46, r);
    double corner = spiralLace(wrap(x), wrap(y), 12) *
                    (1.0 - smoothstep(0.12, 0.16, std::hypot(wrap(x), wrap(y))));
    // A star at the centre, the first thing a tile shows when it magnifies one texel.
    double angle = std::atan2(dy, dx);
    double star = std::exp(-r / 0.004) +
                  std::exp(-r / 0.02) * std::pow(std::fabs(std::cos(4.0 * angle)), 30.0);
    return std::max({rosette, border, field, corner, star});
}

double ringsAt(double x, double y) {
    double dx = wrap(x - 0.5), dy = wrap(y - 0.5);
    double r = std::hypot(dx, dy);
    // Hollow beads in log-polar cells, their outlines bright.
    LogPolarCell c = logPolarCell(dx, dy, 20, 0.0);
    double d = std::hypot(c.cu, c.cv);
    double bead = smoothstep(0.06, 0.0, std::fabs(d - 0.3)) + 0.9 * smoothstep(0.1, 0.0, d);
    // Threads along the spokes between beads, and a bright ring on every octave.
    double thread = smoothstep(0.04, 0.0, 0.5 - std::fabs(c.cv)) * 0.7;
    double octave = std::log2(std::max(r, 1e-12) / 0.4);
    double octaveRing = smoothstep(0.05, 0.0, std::fabs(fract(octave + 0.5) - 0.5));
    double eye = std::max({bead, thread, octaveRing}) * (1.0 - smoothstep(0.38, 0.42, r));
    // A glint at the centre, ringed: the first thing a tile shows, magnified.
    double glint =
        std::max(std::exp(-r / 0.003), 0.8 * std::exp(-std::pow((r - 0.012) / 0.002, 2.0)));
    // Outside, ripples around the corner point, fading as they spread.
    double rc = std::hypot(wrap(x), wrap(y));
    double ripple = std::pow(0.5 + 0.5 * std::cos(tau * rc * 28.0), 6.0) * smoothstep(0.5, 0.3, rc);
    ripple *= smoothstep(0.38, 0.46, r) * 0.75;
    return std::max({eye, ripple, glint});
}

// A shaded ball in a cell, lit from the upper left, -0.5 to 0.5 across.
double ball(double cu, double cv, double radius) {
    double d = std::hypot(cu, cv) / radius;
    if (d >= 1.0) {
        return 0.0;
    }
    double nz = std::sqrt(1.0 - d * d);
    double nx = cu / radius, ny = cv / radius;
    double lambert = clamp01((-0.45 * nx - 0.55 * ny + 0.7 * nz) / 1.0);
    double highlight = std::pow(clamp01(-0.3 * nx - 0.38 * ny + 0.87 * nz), 40.0);
    double rim = smoothstep(0.85, 1.0, d) * 0.25;
    return clamp01(0.15 + 0.75 * lambert + 0.6 * highlight + rim) * smoothstep(1.0, 0.96, d);
}

// Balls of `radius` (in cells) on a lattice of period `period` offset by `offset`, each drawn whole
// or not at all: only those lying wholly beyond `clearance` from the picture's centre.
double ballLattice(double x, double y, double period, double offset, double radius,
                   double clearance) {
    double best = 0.0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            double cx = (std::floor((x - offset) / period) + i + 0.5) * period + offset;
            double cy = (std::floor((y - offset) / period) + j + 0.5) * period + offset;
            if (std::hypot(wrap(cx - 0.5), wrap(cy - 0.5)) - radius * period < clearance) {
                continue;
            }
            best = std::max(best, ball((x - cx) / period, (y - cy) / period, radius));
        }
    }
    return best;
}

double spheresAt(double x, double y) {
    double dx = wrap(x - 0.5), dy = wrap(y - 0.5);
    double r = std::hypot(dx, dy);
    // Rings of round balls, every other ring turned by half a ball so that they nest; only whole
    // rings inside the glass rim.
    constexpr int count = 15;
    constexpr double outerRadius = 0.4;
    LogPolarCell c = logPolarCell(dx / outerRadius, dy / outerRadius, count, 0.0);
    double stagger = std::fmod(std::fabs(c.ring), 2.0) * 0.5;
    double inner = c.ring < 0.0 ? ball(c.cu, fract(c.v + stagger) - 0.5, 0.47) : 0.0;
    double pearl = ball(dx, dy, 0.006);
    // Outside: a lattice of balls at two sizes, repeating with the picture.
    double big = ballLattice(x, y, 0.25, 0.0, 0.3, 0.43);
    double small = 0.75 * ballLattice(x, y, 0.125, 0.0625, 0.28, 0.43);
    double halo = std::exp(-std::pow((r - 0.415) / 0.01, 2.0)) * 0.6;
    return std::max({inner, big, small, halo, pearl});
}

template <typename Shade>
Artwork render(int size, int components, int samplesPerSide, Shade shade) {
    Artwork art{size, components, std::vector<float>(std::size_t(size) * size * components)};
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < samplesPerSide; ++sy) {
                for (int sx = 0; sx < samplesPerSide; ++sx) {
                    double x = (px + (sx + 0.5) / samplesPerSide) / size;
                    double y = (py + (sy + 0.5) / samplesPerSide) / size;
                    shade(x, y, sum);
                }
            }
            for (int k = 0; k < components; ++k) {
                art.samples[(std::size_t(py) * size + px) * components + k] =
                    float(sum[k] / (samplesPerSide * samplesPerSide));
            }
        }
    }
    return art;
}

template <typename Grey>
Artwork renderGrey(int size, Grey grey) {
    return render(size, 1, 4,
                  [&](double x, double y, double* sum) { sum[0] += clamp01(grey(x, y)); });
}

}  // namespace

Artwork drawEye() {
    return render(512, 3, 4, [](double x, double y, double* sum) {
        Colour c = eyeAt(x, y);
        sum[0] += clamp01(c.r), sum[1] += clamp01(c.g), sum[2] += clamp01(c.b);
    });
}

Artwork drawLace() {
    return renderGrey(1024, laceAt);
}
Artwork drawRings() {
    return renderGrey(512, ringsAt);
}
Artwork drawSpheres() {
    return renderGrey(512, spheresAt);
}
